#ifndef XMLREADINGS_H
#define XMLREADINGS_H

#include "src/readingsink.h"

#include <QString>

// The four readings of one XML document. Each yields what it reads to a sink: its start,
// each reported value, and a failure when the file cannot be opened or the document does not
// parse. The overloads without a sink write the program's log (ReadingLog): a header, one
// line per VALID_ELEMENT or INVALID_ELEMENT start tag with its TEXT value, a failure line.

// Reading 1: the raw text with every line feed inside a TEXT value written as "&#xA;",
// then a stream-reader scan of that text.
QString preprocessXML(const QString &filePath);
QString preprocessXML(const QString &filePath, ReadingSink &sink);
// Takes the text by value: given it with std::move, it lets the text go while it scans.
void parsePreprocessedXML(QString xmlContent);
void parsePreprocessedXML(QString xmlContent, ReadingSink &sink,
                          const ReadingSelection &selection = {});
// Both steps, the scan skipped when the preprocessed text is empty (the file could not be
// read, or holds nothing): the program's whole first reading.
void readPreprocessedXML(const QString &filePath);
void readPreprocessedXML(const QString &filePath, ReadingSink &sink,
                         const ReadingSelection &selection = {});

// Reading 2: a stream-reader scan of the file, each value's runs of CR/LF written as "&#10;".
QString processAttributeValue(const QString &value);
void newParseWithQXmlStreamReader(const QString &filePath);
void newParseWithQXmlStreamReader(const QString &filePath, ReadingSink &sink,
                                  const ReadingSelection &selection = {});

// Reading 3: a plain stream-reader scan of the file.
void parseWithQXmlStreamReader(const QString &filePath);
void parseWithQXmlStreamReader(const QString &filePath, ReadingSink &sink,
                               const ReadingSelection &selection = {});

// Reading 4: QXmlSimpleReader with a content handler. The reader recurses once per level of
// element nesting; an element that would leave too little of the thread's stack ends the parse
// (reported as failed), so that no depth overflows the stack.
void parseWithQXmlSimpleReader(const QString &filePath);
void parseWithQXmlSimpleReader(const QString &filePath, ReadingSink &sink,
                               const ReadingSelection &selection = {});

// The largest pieces the readings can hold, from what one Qt string takes. A document that
// needs a larger one gets the reading's failure line before the reading tries: the first
// reading reads the whole file as one byte array (a larger file: ReadFailed), decodes it into
// one string and hands that to the stream reader, which keeps it as UTF-8 in one byte array
// sized for three bytes a character (a larger text: OutOfMemory). Whatever still does not fit
// in memory ends its reading with OutOfMemory, and the next reading runs.
struct ReadingLimits
{
    qint64 maximumBytes = 0; // in one QByteArray
    qint64 maximumTextLength = 0; // UTF-16 code units in one QString
};
ReadingLimits defaultReadingLimits();
ReadingLimits readingLimits();
// For tests, which show the limits at work on small documents.
void setReadingLimits(const ReadingLimits &limits);

// The stack that the simple reader may still need below a startElement() call that it lets
// through: the next level of its recursion, the element's report through qDebug(), and the end
// of the parse. That takes about 11 KiB (35 KiB with a backtrace in QT_MESSAGE_PATTERN), on Qt 5
// and Qt 6 and with AddressSanitizer alike, whose frames stay small here because the recursion
// is in Qt's own, uninstrumented code.
inline constexpr qint64 simpleReaderStackReserve = 64 * 1024;

// All four readings in order. The preprocessed text lives only as long as its scan.
void runReadings(const QString &filePath);
void runReadings(const QString &filePath, ReadingSink &sink,
                 const ReadingSelection &selection = {});

#endif // XMLREADINGS_H
