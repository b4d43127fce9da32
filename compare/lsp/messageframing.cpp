#include "lsp/messageframing.h"

#include <QList>

namespace XmlLineBreaks {

namespace {

const QByteArray headerEnd("\r\n\r\n");
const QByteArray lengthField("content-length");
// A Content-Length field is its name, a colon and digits, spaces between, ended by CR LF: past
// this many bytes from its name the candidate is not one.
constexpr int longestLengthField = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

enum class FieldMatch { Yes, No, NotYet };

// Whether a Content-Length field starts at "at" of the lower-cased bytes, or whether that is
// not known before more bytes come.
FieldMatch lengthFieldAt(const QByteArray &bytes, int at)
{
    const int limit = qMin(bytes.size(), at + longestLengthField);
    const FieldMatch cut = limit == at + longestLengthField ? FieldMatch::No : FieldMatch::NotYet;
    int i = at + lengthField.size();
    const auto skipBlanks = [&] {
        while (i < limit && isBlank(bytes.at(i)))
            ++i;
    };
    skipBlanks();
    if (i == limit)
        return cut;
    if (bytes.at(i++) != ':')
        return FieldMatch::No;
    skipBlanks();
    const int digits = i;
    while (i < limit && bytes.at(i) >= '0' && bytes.at(i) <= '9')
        ++i;
    skipBlanks();
    if (i < limit && (i == digits || bytes.at(i) != '\r'))
        return FieldMatch::No;
    if (i + 1 >= limit)
        return cut;
    return i > digits && bytes.at(i) == '\r' && bytes.at(i + 1) == '\n' ? FieldMatch::Yes
                                                                        : FieldMatch::No;
}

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
    dropConsumed();
    m_buffer.append(data, int(size));
}

bool FrameDecoder::next(Frame &frame)
{
    frame = Frame();
    if (m_resynchronising && !resynchronise())
        return false;
    if (m_bodyLength < 0 && !readHeader(frame))
        return false;
    if (!frame.headerError.isEmpty())
        return true;
    if (pendingBytes() < m_bodyLength)
        return false;
    frame.body = m_buffer.mid(int(m_consumed), int(m_bodyLength));
    m_consumed += m_bodyLength;
    // A large body is let go of at once, not when the next bytes come.
    if (m_consumed == m_buffer.size() || m_bodyLength >= largeBody)
        dropConsumed();
    m_bodyLength = -1;
    return true;
}

void FrameDecoder::dropConsumed()
{
    if (m_consumed == 0)
        return;
    // Into a buffer of its own: what the largest message took is not kept for the next ones.
    m_buffer = m_consumed == m_buffer.size() ? QByteArray() : m_buffer.mid(int(m_consumed));
    m_consumed = 0;
}

// Reads the header when it is complete; true with frame.headerError set when it is bad.
bool FrameDecoder::readHeader(Frame &frame)
{
    const int end = m_buffer.indexOf(headerEnd, int(m_consumed));
    if (end < 0) {
        if (pendingBytes() <= maximumHeaderLength)
            return false;
        // No empty line in sight: one error, and past its first byte to the next header, so
        // that a long header that starts with a Content-Length is not read again.
        frame.headerError = QStringLiteral("header longer than %1 bytes").arg(maximumHeaderLength);
        ++m_consumed;
        m_resynchronising = true;
        return true;
    }
    const QByteArray header = m_buffer.mid(int(m_consumed), end - int(m_consumed));
    m_consumed = end + headerEnd.size();
    if (header.size() > maximumHeaderLength) {
        frame.headerError = QStringLiteral("header longer than %1 bytes").arg(maximumHeaderLength);
        m_resynchronising = true;
        return true;
    }
    qint64 length = -1;
    int lengthFields = 0;
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray field = line.endsWith('\r') ? line.left(line.size() - 1) : line;
        const int colon = field.indexOf(':');
        if (colon <= 0) {
            frame.headerError = QStringLiteral("malformed header line");
            m_resynchronising = true;
            return true;
        }
        if (field.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            length = contentLength(field.mid(colon + 1));
            ++lengthFields;
        }
    }
    if (lengthFields > 1) {
        // Which one is meant cannot be known, nor where the body ends.
        frame.headerError = QStringLiteral("%1 Content-Length fields").arg(lengthFields);
        m_resynchronising = true;
        return true;
    }
    if (length < 0) {
        frame.headerError = QStringLiteral("no valid Content-Length");
        m_resynchronising = true;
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

bool FrameDecoder::resynchronise()
{
    const QByteArray pending = m_buffer.mid(int(m_consumed)).toLower();
    int from = 0;
    for (;;) {
        const int at = pending.indexOf(lengthField, from);
        if (at < 0) {
            // Keep the bytes that may start the field's name.
            m_consumed += qMax(0, pending.size() - (lengthField.size() - 1));
            return false;
        }
        switch (lengthFieldAt(pending, at)) {
        case FieldMatch::Yes:
            m_consumed += at;
            m_resynchronising = false;
            return true;
        case FieldMatch::NotYet:
            m_consumed += at;
            return false;
        case FieldMatch::No:
            from = at + 1;
            break;
        }
    }
}

QByteArray frameHeader(qint64 bodyLength)
{
    return "Content-Length: " + QByteArray::number(bodyLength) + "\r\n\r\n";
}

} // namespace XmlLineBreaks
