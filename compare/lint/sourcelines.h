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

// The same line as the document's own bytes, where its encoding reads ASCII as itself: before
// and after are where they lie in the bytes, undecoded.
struct BytesAround
{
    const char *before = nullptr;
    qint64 beforeSize = 0;
    qint64 afterSize = 0; // the bytes from before + beforeSize on
    bool cutBefore = false;
    bool cutAfter = false;
    bool utf8 = false; // else a single-byte encoding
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
    // The line lineAround() decodes, as its bytes, where the encoding is UTF-8 or a single-byte
    // one: a line of ASCII (or such UTF-8) then needs no decoding to be shown. False for any other
    // encoding.
    bool bytesAround(qint64 byteOffset, BytesAround &line);
    // The bytes from offset on, decoded; empty where they cannot be.
    QString text(qint64 byteOffset, qint64 byteLength);

private:
    // Where the line around offset begins and ends in the bytes, for an encoding of one- or
    // two-byte units; false where offset is outside the text.
    struct Span
    {
        qint64 start = 0;
        qint64 offset = 0; // the place, at its unit's first byte
        qint64 end = 0;
        bool cutBefore = false;
        bool cutAfter = false;
    };
    bool spanAround(const DocumentEncoding &encoding, qint64 offset, Span &span) const;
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
