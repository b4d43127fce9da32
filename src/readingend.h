#ifndef READINGEND_H
#define READINGEND_H

#include <QString>

enum class ReadingFailure {
    OpenFailed, // the file could not be opened
    ReadFailed, // the file opened, but its text could not be read whole
    OutOfMemory, // the document, or one of its parts, does not fit in memory
    ParseError, // the document is not well-formed, or the reader refused it
    LeftOut, // the reading was not run at all (the DOM, where the stack cannot hold it)
};

// How a reading, or a step of the check or the fix, ended. A sink is given one when the
// reading failed; the comparison keeps one per reading, not failed where it ran to the end.
struct ReadingEnd
{
    bool failed = false;
    ReadingFailure failure = ReadingFailure::ParseError;
    QString message; // the reader's own words, where it has any; why, for LeftOut
    qint64 lineNumber = 0; // where the reader stood, from 1; 0 where unknown
    qint64 columnNumber = 0; // as the reader counts

    static ReadingEnd failedWith(ReadingFailure failure, const QString &message = QString(),
                                 qint64 lineNumber = 0, qint64 columnNumber = 0)
    {
        return { true, failure, message, lineNumber, columnNumber };
    }
};

// The failure's name in JSON ("kind"): "open", "read", "memory", "parse", "left out".
QString failureKind(ReadingFailure failure);
// The failure as the table and the JSON give it: its words, then where and the reader's
// message ("error at 3:14: ..."); a reading left out gives the reason alone. Empty where the
// reading did not fail.
QString failureText(const ReadingEnd &end);

#endif // READINGEND_H
