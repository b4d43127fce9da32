#ifndef XMLREADINGS_H
#define XMLREADINGS_H

#include <QString>

// The four readings of one XML document. Each writes its lines through qDebug():
// a header, one line per VALID_ELEMENT or INVALID_ELEMENT start tag with its TEXT value,
// and a failure line when the file cannot be opened or the document does not parse.

// Reading 1: the raw text with every line feed inside a TEXT value written as "&#xA;",
// then a stream-reader scan of that text (skipped when the text is empty).
QString preprocessXML(const QString &filePath);
// Takes the text by value: given it with std::move, it lets the text go while it scans.
void parsePreprocessedXML(QString xmlContent);

// Reading 2: a stream-reader scan of the file, each value's runs of CR/LF written as "&#10;".
QString processAttributeValue(const QString &value);
void newParseWithQXmlStreamReader(const QString &filePath);

// Reading 3: a plain stream-reader scan of the file.
void parseWithQXmlStreamReader(const QString &filePath);

// Reading 4: QXmlSimpleReader with a content handler.
void parseWithQXmlSimpleReader(const QString &filePath);

// The simple reader recurses once per level of element nesting; its parse is stopped
// (and reported as failed) below this depth so that a 1 MiB stack always suffices.
constexpr int maximumSimpleReaderDepth = 1024;

// All four readings in order. The preprocessed text lives only as long as its scan.
void runReadings(const QString &filePath);

#endif // XMLREADINGS_H
