#ifndef DIAGNOSTICWRITER_H
#define DIAGNOSTICWRITER_H

#include "lint/diagnostic.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace XmlLineBreaks {

// The forms --check writes its findings in.
enum class DiagnosticFormat {
    Text, // NAME:LINE:COLUMN: warning: MESSAGE, as compilers write
    Json, // one document, a diagnostic per line (docs/lint-json-format.md)
    Sarif, // one SARIF 2.1.0 log, a result per diagnostic
    Github, // GitHub Actions workflow commands, one per line
};

// A file that could not be checked at all (not found, not readable): no diagnostic of its own,
// but a run that did not check everything.
struct UncheckedFile
{
    QString displayName;
    QString errorString;
};

// What the end of the output may say of the whole run.
struct LintRunSummary
{
    QVector<UncheckedFile> unchecked; // in the order of the files
    int exitStatus = 0;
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
    virtual QByteArray separator() const { return QByteArray(); }
    // Appends the text of one diagnostic in the file shown as displayName.
    virtual void append(const QString &displayName, const Diagnostic &diagnostic,
                        QByteArray &out) = 0;
    virtual QByteArray end(const LintRunSummary &summary) const
    {
        Q_UNUSED(summary);
        return QByteArray();
    }
};

std::unique_ptr<DiagnosticWriter> makeDiagnosticWriter(DiagnosticFormat format);

} // namespace XmlLineBreaks

#endif // DIAGNOSTICWRITER_H
