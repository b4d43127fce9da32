#include "core/commandname.h"
#include "core/showntext.h"
#include "lint/diagnosticformats.h"
#include "lint/lintsummary.h"
#include "lint/workspacepaths.h"

#include <QStringList>

namespace XmlLineBreaks {

// GitHub Actions workflow commands, one per diagnostic:
// ::warning file=NAME,line=L,col=C,endLine=L,endColumn=C,title=CODE name::MESSAGE
// with NAME relative to the workspace, and at the end a notice with the totals.

namespace {

// What GitHub shows of a step's annotations: this many of each kind (and 50 of a job).
constexpr qint64 annotationsPerKind = 10;
constexpr qint64 annotationsPerJob = 50;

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
// breaks, which GitHub unescapes, and what would hide itself or reorder the text around it
// (isHiddenAt(), which ends no line and starts no command), so that the annotation is on the
// file itself; its other control characters, which the syntax has no escape for, are shown as
// core/showntext.h has them.
QByteArray escapedProperty(const QString &text)
{
    QString shown;
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        shown += !lineBreak && c.unicode() != ':' && c.unicode() != '[' && isEscapedAt(text, at)
                        && !isHiddenAt(text, at)
                ? escapeOf(c)
                : QString(c);
    }
    QByteArray bytes = escapedData(shown);
    bytes.replace(':', "%3A");
    bytes.replace(',', "%2C");
    return bytes;
}

QByteArray severityCommand(Severity severity)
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
        out += "::" + severityCommand(rule.severity) + " file=" + fileProperty(displayName);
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

    // The totals as a notice of its own, after the findings, and what GitHub leaves out.
    QByteArray end(const LintRunSummary &summary) const override
    {
        const LintCounts &counts = summary.counts;
        if (summary.quiet || (counts.total() == 0 && summary.unchecked.isEmpty()))
            return QByteArray();
        QString text = summaryText(summary) + QLatin1Char('.');
        QStringList hidden;
        const struct
        {
            Severity severity;
            const char *singular;
            const char *plural;
            qint64 shown; // a notice fewer: this one
        } kinds[] = {
            { Severity::Error, "error", "errors", annotationsPerKind },
            { Severity::Warning, "warning", "warnings", annotationsPerKind },
            { Severity::Note, "note", "notes", annotationsPerKind - 1 },
        };
        qint64 total = 0;
        for (const auto &kind : kinds) {
            const qint64 count = counts.of(kind.severity);
            total += count;
            if (count > kind.shown) {
                hidden << counted(count - kind.shown, QLatin1String(kind.singular),
                                  QLatin1String(kind.plural));
            }
        }
        if (!hidden.isEmpty()) {
            text += QStringLiteral(" GitHub shows %1 annotations of each kind a step (%2 a job): "
                                   "%3 are in this step's log only.")
                            .arg(annotationsPerKind)
                            .arg(annotationsPerJob)
                            .arg(hidden.join(QLatin1String(", ")));
        } else if (total + 1 > annotationsPerJob) {
            text += QStringLiteral(" GitHub shows %1 annotations a job: some may be in this "
                                   "step's log only.")
                            .arg(annotationsPerJob);
        }
        return "::notice title=" + escapedProperty(QLatin1String(commandName))
                + "::" + escapedData(text) + '\n';
    }

private:
    // The name relative to the workspace, escaped, made once for a file's findings.
    const QByteArray &fileProperty(const QString &displayName)
    {
        if (displayName != m_fileName || m_fileProperty.isEmpty()) {
            m_fileName = displayName;
            const QString relative = m_paths.relative(displayName);
            m_fileProperty = escapedProperty(relative.isEmpty() && displayName != QLatin1String("-")
                                                     ? m_paths.absolute(displayName)
                                                     : relative.isEmpty() ? displayName
                                                                          : relative);
        }
        return m_fileProperty;
    }

    WorkspacePaths m_paths;
    QString m_fileName;
    QByteArray m_fileProperty;
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeGithubDiagnosticWriter(const DiagnosticStyle &)
{
    return std::make_unique<GithubDiagnosticWriter>();
}

} // namespace XmlLineBreaks
