#ifndef SOURCELINES_H
#define SOURCELINES_H

#include "text/documentencoding.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace XmlLineBreaks {

// A document's text around a place, decoded as the reader decodes the document, for the
// outputs that show a finding in its line or its bytes. At most windowBytes of the line on each
// side are read, so that a finding on a line of megabytes costs no more than one on a short
// line.
struct LineAround
{
    QString before; // from the line's start (or the window's) to the place
    QString after; // from the place to the line's end (or the window's), its end left out
    bool cutBefore = false; // the line goes on before what before holds
    bool cutAfter = false;
    bool valid = false; // false where the bytes cannot be decoded
};

class SourceLines
{
public:
    static constexpr qint64 windowBytes = 4096;

    // The bytes are the document's, held by the caller for as long as this is used.
    explicit SourceLines(const QByteArray &bytes);

    // The encoding the reader reads the bytes in, where it is known already (the search's);
    // otherwise a reader is asked at the first line.
    void setEncoding(const DocumentEncoding &encoding) { m_encoding = encoding; }

    // The line that holds the byte at offset, around it.
    LineAround lineAround(qint64 byteOffset);
    // The bytes from offset on, decoded; empty where they cannot be.
    QString text(qint64 byteOffset, qint64 byteLength);

private:
    const DocumentEncoding &encoding();
    void decodeWhole();

    const QByteArray &m_bytes;
    std::optional<DocumentEncoding> m_encoding;
    // Another encoding than UTF-8, UTF-16 or a single-byte one: the whole text, decoded once.
    bool m_decoded = false;
    QString m_text;
    std::vector<qint64> m_starts;
};

} // namespace XmlLineBreaks

#endif // SOURCELINES_H
