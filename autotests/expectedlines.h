#ifndef EXPECTEDLINES_H
#define EXPECTEDLINES_H

#include "src/readingsink.h"

#include <QString>
#include <QStringList>

// The lines the readings write, spelt out for the tests' expectations and the form checks.
// They are written here again, not taken from the program's log, so that a change there
// shows up as a failing test. Values are given as they stand between the quotes, escaped as
// the debug stream escapes them.
namespace ExpectedLines {

constexpr int readingCount = 4;
// The readings in the order of a whole run.
constexpr Reading readings[readingCount] = { Reading::Preprocessed, Reading::Replacement,
                                             Reading::Plain, Reading::Simple };

// The line a reading starts with.
QString header(Reading reading);
// The line a reading writes alone when it cannot open the file.
QString openFailure(Reading reading);
// The line a reading writes when the file opens but its text cannot be read whole: alone, or
// after the lines it read before.
QString readFailure(Reading reading);
// The line a reading writes when what it must hold does not fit in memory: alone, or after
// the lines it read before.
QString outOfMemory(Reading reading);
// What stands between the element name and the value in a report line.
QString label(Reading reading);
// A report line: the element name and the value, each quoted.
QString report(Reading reading, const char *elementName, const QString &value);
QString report(Reading reading, const char *elementName, const char *value);

// The error line of a stream reading: its prefix, then the reader's error string quoted.
QString streamErrorPrefix();
QString streamError(const char *errorString);
// The error line of the simple reader, which gives no reason.
QString simpleError();

// The text in double quotes, as the debug stream writes an already escaped string.
QString quoted(const QString &text);

// The lines of a whole run: each reading's header and then its own lines.
QStringList wholeRun(const QStringList &preprocessed, const QStringList &replacement,
                     const QStringList &plain, const QStringList &simple);
// A whole run in which the preprocessed text is empty, so the first reading writes nothing.
QStringList wholeRunWithoutPreprocessing(const QStringList &replacement, const QStringList &plain,
                                         const QStringList &simple);
// A whole run in which no reading can open the file.
QStringList wholeRunOfOpenFailures();

} // namespace ExpectedLines

#endif // EXPECTEDLINES_H
