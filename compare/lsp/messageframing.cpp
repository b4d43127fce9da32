#include "lsp/messageframing.h"

#include <QList>

namespace XmlLineBreaks {

namespace {

const QByteArray headerEnd("\r\n\r\n");

// Content-Length's value, or -1 where it is not a plain decimal number.
qint64 contentLength(const QByteArray &value)
{
    const QByteArray digits = value.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    qint64 length = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

} // namespace

void FrameDecoder::append(const char *data, qint64 size)
{
    if (m_skipLength > 0) {
        const qint64 dropped = qMin(m_skipLength, size);
        m_skipLength -= dropped;
        data += dropped;
        size -= dropped;
    }
    if (size <= 0)
        return;
    // Drop what was given out before the buffer grows, so that it holds one message at most.
    if (m_consumed > 0) {
        m_buffer.remove(0, int(m_consumed));
        m_consumed = 0;
    }
    m_buffer.append(data, int(size));
}

bool FrameDecoder::next(Frame &frame)
{
    frame = Frame();
    if (m_bodyLength < 0 && !readHeader(frame))
        return false;
    if (!frame.headerError.isEmpty())
        return true;
    if (pendingBytes() < m_bodyLength)
        return false;
    frame.body = m_buffer.mid(int(m_consumed), int(m_bodyLength));
    m_consumed += m_bodyLength;
    m_bodyLength = -1;
    if (m_consumed == m_buffer.size()) {
        m_buffer.clear();
        m_consumed = 0;
    }
    return true;
}

// Reads the header when it is complete; true with frame.headerError set when it is bad.
bool FrameDecoder::readHeader(Frame &frame)
{
    const int end = m_buffer.indexOf(headerEnd, int(m_consumed));
    if (end < 0) {
        if (pendingBytes() <= maximumHeaderLength)
            return false;
        // No empty line in sight: drop all but the last bytes, which may start one.
        frame.headerError = QStringLiteral("header longer than %1 bytes").arg(maximumHeaderLength);
        m_consumed = m_buffer.size() - (headerEnd.size() - 1);
        return true;
    }
    const QByteArray header = m_buffer.mid(int(m_consumed), end - int(m_consumed));
    m_consumed = end + headerEnd.size();
    qint64 length = -1;
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray field = line.endsWith('\r') ? line.left(line.size() - 1) : line;
        const int colon = field.indexOf(':');
        if (colon <= 0) {
            frame.headerError = QStringLiteral("malformed header line");
            return true;
        }
        if (field.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = contentLength(field.mid(colon + 1));
    }
    if (length < 0) {
        frame.headerError = QStringLiteral("no valid Content-Length");
        return true;
    }
    if (length > maximumBodyLength) {
        frame.headerError = QStringLiteral("a body of %1 bytes is too large").arg(length);
        const qint64 held = qMin(length, pendingBytes());
        m_consumed += held;
        m_skipLength = length - held;
        return true;
    }
    m_bodyLength = length;
    return true;
}

QByteArray framed(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace XmlLineBreaks
