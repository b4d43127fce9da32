#include "lint/diagnosticformats.h"

namespace XmlLineBreaks {

// GitHub Actions workflow commands, one per diagnostic:
// ::warning file=NAME,line=L,col=C,endLine=L,endColumn=C,title=CODE name::MESSAGE

namespace {

// The message of a command: a percent sign and line breaks would end or change it.
QByteArray escapedData(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('%', "%25");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

// A property's value: a colon and a comma would also end it.
QByteArray escapedProperty(const QString &text)
{
    QByteArray bytes = escapedData(text);
    bytes.replace(':', "%3A");
    bytes.replace(',', "%2C");
    return bytes;
}

QByteArray commandName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QByteArrayLiteral("error");
    case Severity::Warning:
        return QByteArrayLiteral("warning");
    case Severity::Note:
        return QByteArrayLiteral("notice");
    }
    return QByteArrayLiteral("warning");
}

class GithubDiagnosticWriter : public DiagnosticWriter
{
public:
    void append(const QString &displayName, const Diagnostic &diagnostic, QByteArray &out) override
    {
        const RuleInfo &rule = ruleInfo(diagnostic.rule);
        out += "::" + commandName(rule.severity) + " file=" + escapedProperty(displayName);
        if (diagnostic.lineNumber > 0) {
            out += ",line=" + QByteArray::number(diagnostic.lineNumber);
            if (diagnostic.columnNumber > 0)
                out += ",col=" + QByteArray::number(diagnostic.columnNumber);
            qint64 endLine = 0;
            qint64 endColumn = 0;
            // An annotation ends on its own line: a line break's ends with it.
            if (diagnosticEnd(diagnostic, endLine, endColumn) && endLine == diagnostic.lineNumber)
                out += ",endColumn=" + QByteArray::number(endColumn);
        }
        out += ",title=" + escapedProperty(QStringLiteral("%1 %2").arg(rule.code, rule.name))
                + "::" + escapedData(diagnostic.message()) + '\n';
    }
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeGithubDiagnosticWriter()
{
    return std::make_unique<GithubDiagnosticWriter>();
}

} // namespace XmlLineBreaks
