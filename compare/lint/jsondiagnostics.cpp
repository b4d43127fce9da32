/*
 * Streams lint results as JSON text without ever holding the whole document. The text is built in
 * pieces that only parse once joined: begin() opens the object and its diagnostics array, append()
 * adds one object to the caller's buffer for each finding, and end() closes the array and adds the
 * unchecked files and the exit status. The calls must therefore come in that order. The writer has
 * no fields of its own, so nothing carries over from one finding to the next.
 */
#include "lint/diagnosticformats.h"

#include "core/showntext.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace XmlLineBreaks {

// The diagnostics as one JSON document, a diagnostic per line; its shape is in
// docs/lint-json-format.md, and a change of it that breaks a reader takes a new version.

namespace {

constexpr int formatVersion = 1;

// Line and column numbers count from 1, so 0 or less means unknown and becomes null: 7 gives 7, 0
// gives null. The key stays present either way. JSON numbers are doubles here, exact up to 2^53.
QJsonValue positive(qint64 number)
{
    return number > 0 ? QJsonValue(double(number)) : QJsonValue(QJsonValue::Null);
}

QJsonValue nameOrNull(const QString &name)
{
    return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

QJsonObject byteRange(qint64 offset, qint64 length)
{
    return { { QStringLiteral("byteOffset"), double(offset) },
             { QStringLiteral("byteLength"), double(length) } };
}

// A diagnostic without edits still gets a fix object, with an empty edits array, and any
// applicability other than Safe is written as "none".
QJsonObject fixObject(const Diagnostic &diagnostic)
{
    QJsonArray edits;
    for (const TextEdit &edit : diagnostic.fix.edits) {
        QJsonObject object = byteRange(edit.byteOffset, edit.byteLength);
        object.insert(QStringLiteral("replacement"), edit.text);
        edits.append(object);
    }
    const bool safe = diagnostic.fix.applicability == Applicability::Safe;
    return { { QStringLiteral("applicability"),
               safe ? QStringLiteral("safe") : QStringLiteral("none") },
             { QStringLiteral("edits"), edits } };
}

class JsonDiagnosticWriter : public DiagnosticWriter
{
public:
    QByteArray begin() const override
    {
        // Put together by hand because the array is left open, which QJsonDocument cannot write.
        return "{\"version\":" + QByteArray::number(formatVersion) + ",\"tool\":{\"name\":"
                + jsonString(QCoreApplication::applicationName()) + ",\"version\":"
                + jsonString(QCoreApplication::applicationVersion()) + "},\"diagnostics\":[";
    }
    QByteArray separator() const override { return QByteArrayLiteral(","); }

    void append(const QString &displayName, const Diagnostic &diagnostic, QByteArray &out) override
    {
        const RuleInfo &rule = ruleInfo(diagnostic.rule);
        QJsonObject object {
            { QStringLiteral("file"), displayName },
            { QStringLiteral("code"), rule.code },
            { QStringLiteral("rule"), rule.name },
            { QStringLiteral("severity"), severityName(rule.severity) },
            { QStringLiteral("message"), diagnostic.message() },
            { QStringLiteral("line"), positive(diagnostic.lineNumber) },
            { QStringLiteral("column"), positive(diagnostic.columnNumber) },
            { QStringLiteral("element"), nameOrNull(diagnostic.elementName) },
            { QStringLiteral("attribute"), nameOrNull(diagnostic.attributeName) },
            { QStringLiteral("fix"), fixObject(diagnostic) },
        };
        qint64 endLine = 0;
        qint64 endColumn = 0;
        const bool extends = diagnosticEnd(diagnostic, endLine, endColumn);
        // A default QJsonValue is null, so both end keys are present even when diagnosticEnd()
        // finds no end.
        object.insert(QStringLiteral("endLine"), extends ? positive(endLine) : QJsonValue());
        object.insert(QStringLiteral("endColumn"), extends ? positive(endColumn) : QJsonValue());
        // Only offset 0 with length 0 counts as having no place. Offset 12 with length 0 is still
        // written, as an empty range, and so is offset 0 with length 5.
        const bool placed = diagnostic.byteLength > 0 || diagnostic.byteOffset > 0;
        object.insert(QStringLiteral("bytes"),
                      placed ? QJsonValue(byteRange(diagnostic.byteOffset, diagnostic.byteLength))
                             : QJsonValue(QJsonValue::Null));
        object.insert(QStringLiteral("context"),
                      diagnostic.contextLength > 0 ? QJsonValue(
                              byteRange(diagnostic.contextOffset, diagnostic.contextLength))
                                                   : QJsonValue(QJsonValue::Null));
        out += separator() + '\n';
        appendJson(object, out);
    }

    QByteArray end(const LintRunSummary &summary) const override
    {
        QJsonArray unchecked;
        for (const Failure &failure : summary.unchecked) {
            unchecked.append(QJsonObject { { QStringLiteral("file"), failure.fileName },
                                           { QStringLiteral("message"), failure.message() } });
        }
        // The newline sets the closing bracket on a line of its own, after the last diagnostic's.
        QByteArray text = "\n],\"unchecked\":";
        QByteArray json = QJsonDocument(unchecked).toJson(QJsonDocument::Compact);
        // Works on the finished JSON text, so it must follow toJson().
        escapeForTerminals(json);
        text += json;
        text += ",\"exitStatus\":" + QByteArray::number(summary.exitStatus) + "}\n";
        return text;
    }
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeJsonDiagnosticWriter(const DiagnosticStyle &)
{
    return std::make_unique<JsonDiagnosticWriter>();
}

} // namespace XmlLineBreaks
