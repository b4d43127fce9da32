#ifndef MESSAGEFRAMING_H
#define MESSAGEFRAMING_H

#include <QByteArray>
#include <QString>

namespace XmlLineBreaks {

// The base protocol of the Language Server Protocol: each message is a header of
// "Name: value" lines, each ended by CR LF, an empty line, then Content-Length bytes of body.

// One message taken off the stream: its body, or why its header could not be read.
struct Frame
{
    QByteArray body;
    QString headerError; // empty for a good frame
};

// Cuts the bytes read from the client into frames. A header that cannot be read (no
// Content-Length, two of them, a line without a colon, longer than maximumHeaderLength) is
// given as one frame with an error; then the bytes up to the next Content-Length field are
// dropped, the bad message's body with them, and the next message is read as usual. A JSON
// body cannot hold that field: a CR LF in it is written as an escape.
class FrameDecoder
{
public:
    // Longer headers, all their lines together, are refused; no client sends more than a few
    // dozen bytes.
    static constexpr int maximumHeaderLength = 8 * 1024;
    // Longer bodies are refused and skipped without being held.
    static constexpr qint64 maximumBodyLength = qint64(1) << 30;

    void append(const char *data, qint64 size);
    // The next complete frame, if there is one.
    bool next(Frame &frame);
    // Bytes held for frames not yet complete.
    qint64 pendingBytes() const { return m_buffer.size() - m_consumed; }

private:
    // Bodies from this size on are let go of as soon as they are given out.
    static constexpr qint64 largeBody = 64 * 1024;

    bool readHeader(Frame &frame);
    void dropConsumed();
    // Drops bytes up to the next Content-Length field; false while it is not in sight.
    bool resynchronise();

    QByteArray m_buffer;
    qint64 m_consumed = 0; // bytes of m_buffer already given out
    qint64 m_bodyLength = -1; // while a body is awaited
    qint64 m_skipLength = 0; // bytes of a refused body still to drop
    bool m_resynchronising = false; // after a bad header, until the next one is found
};

// The header that goes before a body of that length.
QByteArray frameHeader(qint64 bodyLength);

} // namespace XmlLineBreaks

#endif // MESSAGEFRAMING_H
