/*
 * Turns a failure into the words, exit status and hint that its kind has in one table.
 * failureText() picks the layout from the kind, the line and the file name, with the kind's words
 * put in through message(), and writeFailure() sends the result to a stream. Nothing here ends the
 * process: exitStatus() only reports a number.
 */
#include "core/failure.h"

#include "core/commandname.h"
#include "core/showntext.h"

#include <QTextStream>

namespace XmlLineBreaks {

namespace {

// Rows are found by kind, not by position, so their order is free, but a new FailureKind needs a
// row here.
const FailureKindInfo failureKinds[] = {
    { FailureKind::Usage, QLatin1String("%1"), 2,
      QLatin1String("Try '%1 --help' for more information.") },
    { FailureKind::Unreadable, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::ParseError, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::CannotWrite, QLatin1String("cannot write: %1"), 2, QLatin1String() },
    { FailureKind::NoTemporaryFile, QLatin1String("cannot write a temporary file: %1"), 2,
      QLatin1String() },
    { FailureKind::NotFixed, QLatin1String("not fixed: %1"), 2, QLatin1String() },
    { FailureKind::NotReplaced, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::OtherBuild, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::OwnComparison, QLatin1String("cannot read its own comparison back: %1"), 2,
      QLatin1String() },
    { FailureKind::FixLeftover, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::NothingToCheck, QLatin1String("no document to check: %1"), 2, QLatin1String() },
    { FailureKind::Note, QLatin1String("note: %1"), 0, QLatin1String() },
    { FailureKind::Configuration, QLatin1String("%1"), 2, QLatin1String() },
    { FailureKind::Refused, QLatin1String("refused: %1"), 2, QLatin1String() },
    { FailureKind::OutOfMemory, QLatin1String("out of memory: %1"), 2, QLatin1String() },
};

} // namespace

const FailureKindInfo &failureKindInfo(FailureKind kind)
{
    for (const FailureKindInfo &info : failureKinds) {
        if (info.kind == kind)
            return info;
    }
    // Reached only by a kind without a row, which is undefined behaviour in a release build.
    Q_UNREACHABLE();
    return failureKinds[0];
}

QString Failure::message() const
{
    // The reason goes in once and is not scanned again, so a percent sign in it stays as it is.
    return QString(failureKindInfo(kind).words).arg(reason);
}

int Failure::exitStatus() const
{
    return failureKindInfo(kind).exitStatus;
}

QString failureText(const Failure &failure)
{
    const QLatin1String command(commandName);
    // Names and reasons come from outside (the file system, the reader, the command line).
    const QString message = shownText(failure.message());
    const QString fileName = shownText(failure.fileName);
    QString text;
    if (failure.kind == FailureKind::ParseError && failure.line > 0) {
        // One arg() call with all the strings fills the markers in a single pass: a file called
        // "%4.xml" keeps its name, where chained calls would put the message into it.
        text = QStringLiteral("%1:%2:%3: error: %4\n")
                       .arg(fileName, QString::number(failure.line),
                            QString::number(failure.column), message);
    } else if (failure.kind == FailureKind::Configuration && failure.line > 0) {
        // A key of a configuration file, at its line, as compilers place an error.
        text = QStringLiteral("%1:%2: error: %3\n")
                       .arg(fileName, QString::number(failure.line), message);
    } else if (failure.fileName.isEmpty()) {
        text = command + QLatin1String(": ") + message + QLatin1Char('\n');
    } else {
        text = command + QLatin1String(": ") + fileName + QLatin1String(": ") + message
                + QLatin1Char('\n');
    }
    // Of the kinds in the table only Usage has a hint; for the others the text ends with the line
    // above.
    const QLatin1String hint = failureKindInfo(failure.kind).hint;
    if (hint.size() > 0)
        text += QString(hint).arg(command) + QLatin1Char('\n');
    return text;
}

void writeFailure(QTextStream &err, const Failure &failure)
{
    err << failureText(failure);
    // Without the flush the text could wait in the stream's buffer.
    err.flush();
}

} // namespace XmlLineBreaks
