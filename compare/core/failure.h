#ifndef FAILURE_H
#define FAILURE_H

#include <QLatin1String>
#include <QString>

class QTextStream;

namespace XmlLineBreaks {

// How something the command was asked to do failed. Each kind is a row of the table in
// failure.cpp: its words around the reason, its exit status, and what follows its line.
enum class FailureKind {
    Usage, // the command line is not one the command takes
    Unreadable, // a file that cannot be opened, read or listed
    ParseError, // the document does not parse, or its bytes cannot be mapped
    CannotWrite, // an output refused the bytes
    NoTemporaryFile, // the temporary file that holds a fix until it is verified
    NotFixed, // the verification refused the fixed document
    NotReplaced, // --in-place: the file cannot be replaced
    OtherBuild, // --port: the other Qt's build cannot be used, or failed on a file
    OwnComparison, // --port: this build's comparison, written out, does not read back
    FixLeftover, // a walk: a temporary file of an in-place fix that was stopped
    NothingToCheck, // a FILE that stands for no document at all (an empty folder)
    Note, // no failure: what the command left out, and why; the exit status stays
    Configuration, // a configuration file that cannot be read, or holds what is not taken
    Refused, // a document past one of the command's documented limits
    OutOfMemory, // memory ran out for a document
};

// One failure, as the command says it on standard error and as the summaries of --check
// (JSON, SARIF) report it.
struct Failure
{
    Failure() = default;
    explicit Failure(FailureKind kind, const QString &reason = QString(),
                     const QString &fileName = QString(), qint64 line = 0, qint64 column = 0)
        : kind(kind), reason(reason), fileName(fileName), line(line), column(column)
    {
    }

    FailureKind kind = FailureKind::Unreadable;
    QString reason; // the words of what refused: the system's, the reader's, the verifier's
    QString fileName; // as the command names the file; empty for the command line
    // Where the reader stopped, for a parse error, from 1; 0 where it gave no place.
    qint64 line = 0;
    qint64 column = 0;

    // The kind's words around the reason: "cannot write: No space left on device".
    QString message() const;
    int exitStatus() const;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::Failure, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

struct FailureKindInfo
{
    FailureKind kind;
    QLatin1String words; // %1 is the reason
    int exitStatus;
    QLatin1String hint; // a line after the failure's, %1 the command's name; or empty
};

// The kind's row.
const FailureKindInfo &failureKindInfo(FailureKind kind);

// The failure's text for standard error, its line end included: "NAME:LINE:COLUMN: error:
// MESSAGE" for a parse error the reader placed, as compilers write; otherwise "COMMAND: NAME:
// MESSAGE" (COMMAND the command's name), without NAME for the command line, and the kind's
// hint on a line of its own after it. NAME and MESSAGE are shown as core/showntext.h has it.
QString failureText(const Failure &failure);

// Writes failureText() to err and flushes it.
void writeFailure(QTextStream &err, const Failure &failure);

} // namespace XmlLineBreaks

#endif // FAILURE_H
