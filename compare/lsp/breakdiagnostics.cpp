#include "lsp/breakdiagnostics.h"

#include "lint/breakfinder.h"
#include "lsp/editortextbytes.h"
#include "lsp/clientsafeedits.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>

namespace XmlLineBreaks {

namespace {

const QString diagnosticSource = QStringLiteral("xmllinebreaks");

int protocolSeverity(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return 1;
    case Severity::Warning:
        return 2;
    case Severity::Note:
        return 3;
    }
    return 1;
}

// Turns the finder's byte ranges into ranges of the text.
class Placer
{
public:
    Placer(const TextDocument &document, const EditorTextBytes &bytes, PositionEncoding encoding)
        : m_document(document), m_offsets(document.text(), bytes), m_encoding(encoding)
    {
    }

    TextRange range(qint64 byteOffset, qint64 byteLength)
    {
        const qint64 start = m_offsets.textOffset(byteOffset);
        const qint64 end = m_offsets.textOffset(byteOffset + byteLength);
        return { m_document.positionAt(start, m_encoding), m_document.positionAt(end, m_encoding) };
    }

    // On the line where the range starts: a range that ends on a later line, as a line break's
    // does, is the character before it, where Neovim's cursor can stand in normal mode.
    TextRange onItsLine(const TextRange &found) const
    {
        if (found.end.line == found.start.line)
            return found;
        const QString &text = m_document.text();
        const qint64 offset = m_document.offsetAt(found.start, m_encoding);
        if (offset <= m_document.lineStart(found.start.line))
            return { found.start, found.start };
        qint64 before = offset - 1;
        if (before > 0 && text.at(int(before)).isLowSurrogate()
            && text.at(int(before - 1)).isHighSurrogate())
            --before;
        return { m_document.positionAt(before, m_encoding), found.start };
    }

    // The reader's line (from 1) and column (from 1), one character wide where there is one.
    // Qt's stream reader counts the column in UTF-16 code units, a pair as two.
    TextRange readerPosition(qint64 lineNumber, qint64 columnNumber) const
    {
        if (lineNumber <= 0)
            return {};
        const QString &text = m_document.text();
        const qint64 line = qMin(lineNumber - 1, m_document.lineCount() - 1);
        const qint64 start = m_document.lineStart(line);
        const qint64 end = m_document.lineEnd(line);
        qint64 offset = qMin(start + qMax<qint64>(columnNumber, 1) - 1, end);
        if (offset > start && offset < end && text.at(int(offset)).isLowSurrogate()
            && text.at(int(offset - 1)).isHighSurrogate())
            --offset;
        const bool pair = offset + 1 < end && text.at(int(offset)).isHighSurrogate()
                && text.at(int(offset + 1)).isLowSurrogate();
        const qint64 after = offset < end ? offset + (pair ? 2 : 1) : offset;
        return { m_document.positionAt(offset, m_encoding),
                 m_document.positionAt(after, m_encoding) };
    }

private:
    const TextDocument &m_document;
    ByteOffsetMap m_offsets;
    PositionEncoding m_encoding;
};

// One copy of each text that many findings share (names, messages, replacements).
class SharedStrings
{
public:
    QString operator()(const QString &text)
    {
        auto found = m_strings.constFind(text);
        if (found == m_strings.constEnd())
            found = m_strings.insert(text);
        return *found;
    }

private:
    QSet<QString> m_strings;
};

// The fix's text for the editor; a reference is ASCII in any encoding the finder can read.
QString replacementOf(const TextEdit &edit, const DocumentEncoding &encoding)
{
    if (!encoding.isValid())
        return QString::fromLatin1(edit.replacement);
    return encoding.decode(edit.replacement.constData(), edit.replacement.size());
}

PlacedDiagnostic placedFinding(const Diagnostic &found, const DocumentEncoding &encoding,
                               Placer &placer, SharedStrings &shared)
{
    PlacedDiagnostic placed;
    placed.found = found.byteLength > 0 || found.lineNumber <= 0
            ? placer.range(found.byteOffset, found.byteLength)
            : placer.readerPosition(found.lineNumber, found.columnNumber);
    placed.range = placer.onItsLine(placed.found);
    placed.severity = found.severity();
    placed.code = shared(found.code());
    placed.message = shared(found.message());
    if (!found.hasSafeFix())
        return placed;
    for (const TextEdit &edit : found.fix.edits) {
        // Most fixes replace just what was found.
        const bool same =
                edit.byteOffset == found.byteOffset && edit.byteLength == found.byteLength;
        placed.fix.append({ same ? placed.found : placer.range(edit.byteOffset, edit.byteLength),
                            shared(replacementOf(edit, encoding)) });
    }
    return placed;
}

void appendPosition(QByteArray &json, const TextPosition &at)
{
    json += "{\"line\":";
    json += QByteArray::number(at.line);
    json += ",\"character\":";
    json += QByteArray::number(at.character);
    json += '}';
}

} // namespace

QByteArray diagnosticsJson(const QVector<PlacedDiagnostic> &diagnostics)
{
    QHash<QString, QByteArray> escaped;
    QByteArray json;
    json.reserve(int(qMin<qint64>(qint64(diagnostics.size()) * 300, 1 << 30)));
    json += '[';
    for (const PlacedDiagnostic &placed : diagnostics) {
        QByteArray &message = escaped[placed.message];
        if (message.isEmpty()) {
            message = QJsonDocument(QJsonArray { placed.message }).toJson(QJsonDocument::Compact);
            message = message.mid(1, message.size() - 2);
        }
        if (json.size() > 1)
            json += ',';
        json += "{\"range\":{\"start\":";
        appendPosition(json, placed.range.start);
        json += ",\"end\":";
        appendPosition(json, placed.range.end);
        json += "},\"severity\":";
        json += QByteArray::number(protocolSeverity(placed.severity));
        json += ",\"code\":\"";
        json += placed.code.toLatin1();
        json += "\",\"source\":\"xmllinebreaks\",\"message\":";
        json += message;
        json += '}';
    }
    json += ']';
    return json;
}

QJsonObject PlacedDiagnostic::json() const
{
    return QJsonObject { { QStringLiteral("range"), rangeJson(range) },
                         { QStringLiteral("severity"), protocolSeverity(severity) },
                         { QStringLiteral("code"), code },
                         { QStringLiteral("source"), diagnosticSource },
                         { QStringLiteral("message"), message } };
}

QString PlacedDiagnostic::fixTitle() const
{
    return fix.isEmpty() ? QString() : QStringLiteral("Write as %1").arg(fix.first().newText);
}

TextDiagnosis diagnoseText(const TextDocument &document, const ReadingSelection &selection,
                           PositionEncoding encoding, const RuleSet &rules)
{
    const EditorTextBytes bytes = editorTextBytes(document.text());
    Placer placer(document, bytes, encoding);
    SharedStrings shared;
    TextDiagnosis diagnosis;
    if (!bytes.error.isEmpty()) {
        PlacedDiagnostic unplaced;
        unplaced.severity = Severity::Error;
        unplaced.code = ruleInfo(Rule::ParseError).code;
        unplaced.message = bytes.error;
        diagnosis.diagnostics.append(unplaced);
    } else {
        BreakFinderOptions options;
        options.withPositions = false; // the text's own lines place them
        options.rules = rules;
        const BreakSearch search =
                findLiteralBreaks(bytes.bytes, selection, options, [&](const Diagnostic &found) {
                    diagnosis.diagnostics.append(
                            placedFinding(found, bytes.encoding, placer, shared));
                });
        if (search.failed)
            diagnosis.diagnostics.append(
                    placedFinding(search.error, bytes.encoding, placer, shared));
    }
    diagnosis.json = diagnosticsJson(diagnosis.diagnostics);
    diagnosis.firstLoneCr = firstLoneCarriageReturn(document.text());
    return diagnosis;
}

} // namespace XmlLineBreaks
