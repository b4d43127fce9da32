#ifndef DIAGNOSTICWRITER_H
#define DIAGNOSTICWRITER_H

#include "core/failure.h"
#include "lint/diagnostic.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

namespace XmlLineBreaks {

class SourceLines;

// How many findings of each rule a run made (a parse error among them), and how many of them
// --fix fixes.
struct LintCounts
{
    std::array<qint64, ruleCount> perRule {};
    qint64 fixable = 0;

    void add(const Diagnostic &diagnostic);
    void add(const LintCounts &other);
    qint64 total() const;
    qint64 of(Severity severity) const;
};

// What the end of the output may say of the whole run.
struct LintRunSummary
{
    // The files that could not be checked at all (not found, not readable), in their order:
    // no diagnostic of their own, but a run that did not check everything.
    QVector<Failure> unchecked;
    LintCounts counts;
    int files = 0; // the files the run was given, those unchecked among them
    int exitStatus = 0;
    bool quiet = false; // errors alone: no totals
    // --fix --in-place: the files replaced, and the breaks written as references in them.
    int fixedFiles = 0;
    qint64 fixedBreaks = 0;
};

// How the text formats show a finding: in colour (a terminal's), its line fitted to a width.
struct DiagnosticStyle
{
    bool color = false;
    int width = 80;
};

// Writes diagnostics in one format. The output is begin(), then each diagnostic's text, then
// end(). A diagnostic's text depends on it alone and starts with separator(), so that the
// texts of files checked at the same time, each by a writer of its own, can be joined in the
// files' order; the very first diagnostic's separator is left out. A writer keeps what
// repeats from one diagnostic to the next (the file's name, the messages), so one thread uses
// it at a time.
class DiagnosticWriter
{
public:
    virtual ~DiagnosticWriter() = default;

    virtual QByteArray begin() const { return QByteArray(); }
    // The text of the file whose findings follow, for the formats that show their lines; null
    // after its last. It lives as long as those findings are written.
    virtual void beginFile(SourceLines *source) { Q_UNUSED(source); }
    virtual QByteArray separator() const { return QByteArray(); }
    // Appends the text of one diagnostic in the file shown as displayName.
    virtual void append(const QString &displayName, const Diagnostic &diagnostic,
                        QByteArray &out) = 0;
    // Appends a document's parse error (the failure of its file) as a diagnostic of its own,
    // after the findings before it.
    virtual void appendParseError(const Failure &error, QByteArray &out);
    virtual QByteArray end(const LintRunSummary &summary) const
    {
        Q_UNUSED(summary);
        return QByteArray();
    }
};

} // namespace XmlLineBreaks

#endif // DIAGNOSTICWRITER_H
