#include "core/showntext.h"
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

// A property's value: a colon and a comma would also end it. A file's name keeps its line
// breaks, which GitHub unescapes, so that the annotation is on the file itself; its other
// control characters, which the syntax has no escape for, are shown as core/showntext.h has
// them.
QByteArray escapedProperty(const QString &text)
{
    QString shown;
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        shown += !lineBreak && c.unicode() != ':' && c.unicode() != '[' && isEscapedAt(text, at)
                ? escapeOf(c)
                : QString(c);
    }
    QByteArray bytes = escapedData(shown);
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
                + "::" + escapedData(shownText(diagnostic.message())) + '\n';
    }
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeGithubDiagnosticWriter()
{
    return std::make_unique<GithubDiagnosticWriter>();
}

} // namespace XmlLineBreaks
