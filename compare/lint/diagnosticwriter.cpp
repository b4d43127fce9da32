#include "diagnosticwriter.h"

#include "diagnosticformats.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// NAME:LINE:COLUMN: warning: MESSAGE, the line and column left out where the reader gave none.
class TextDiagnosticWriter : public DiagnosticWriter
{
public:
    void append(const QString &displayName, const Diagnostic &diagnostic,
                QByteArray &out) const override
    {
        out += displayName.toUtf8();
        if (diagnostic.lineNumber > 0) {
            out += ':' + QByteArray::number(diagnostic.lineNumber);
            if (diagnostic.columnNumber > 0)
                out += ':' + QByteArray::number(diagnostic.columnNumber);
        }
        out += ": " + severityName(diagnostic.severity()).toUtf8() + ": "
                + diagnostic.message().toUtf8() + '\n';
    }
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeTextDiagnosticWriter()
{
    return std::make_unique<TextDiagnosticWriter>();
}

std::unique_ptr<DiagnosticWriter> makeDiagnosticWriter(DiagnosticFormat format)
{
    switch (format) {
    case DiagnosticFormat::Text:
        break;
    case DiagnosticFormat::Json:
        return makeJsonDiagnosticWriter();
    case DiagnosticFormat::Sarif:
        return makeSarifDiagnosticWriter();
    case DiagnosticFormat::Github:
        return makeGithubDiagnosticWriter();
    }
    return makeTextDiagnosticWriter();
}

bool diagnosticEnd(const Diagnostic &diagnostic, qint64 &endLine, qint64 &endColumn)
{
    if (diagnostic.lineNumber <= 0 || diagnostic.columnNumber <= 0)
        return false;
    switch (diagnostic.rule) {
    case Rule::LiteralLineFeed:
    case Rule::LiteralCarriageReturnLineFeed:
    case Rule::LiteralCarriageReturn:
        endLine = diagnostic.lineNumber + 1;
        endColumn = 1;
        return true;
    case Rule::LiteralTab:
        endLine = diagnostic.lineNumber;
        endColumn = diagnostic.columnNumber + 1;
        return true;
    default: // a parse error, and findings not of a break
        break;
    }
    return false;
}

void appendJson(const QJsonObject &object, QByteArray &out)
{
    out += QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
