/*
 * Finds the line around a byte offset in a document and gives it decoded or as a span of the
 * document's own bytes. lineAround() and bytesAround() take their limits from spanAround(), which
 * uses memory searches for one-byte units and walks two-byte units one at a time. For other
 * encodings decodeWhole() fills m_text and m_starts once, and lineAround() and text() turn byte
 * offsets into positions there. The encoding is settled at the first lookup and kept, as is the
 * decoded text, so setEncoding() belongs before any lookup.
 */
#include "lint/sourcelines.h"

#include "lint/documentprolog.h"
#include "text/lineends.h"

#include <algorithm>

#include <cstring>

namespace XmlLineBreaks {

namespace {

bool endsLine(uint unit)
{
    return unit == lineFeedUnit || unit == carriageReturnUnit;
}

// The units of an encoding whose units are one or two bytes, read as numbers.
struct ByteUnits
{
    const uchar *data;
    qint64 size;
    int unitSize; // 1 or 2
    bool bigEndian;

    // The offset must leave a whole unit inside the data, as nothing is checked here. The bytes 0A
    // 00 are a line feed (0x000A) in little-endian order but 0x0A00 in big-endian order, so a
    // search for single bytes would find false line ends in UTF-16.
    uint at(qint64 offset) const
    {
        if (unitSize == 1)
            return data[offset];
        return bigEndian ? uint(data[offset]) << 8 | data[offset + 1]
                         : uint(data[offset + 1]) << 8 | data[offset];
    }
};

bool isContinuationByte(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isHighSurrogate(uint unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogateUnit(uint unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// In bytes: where the line that [from, to) ends in begins, past its last LF or CR, or from; and
// where the line that it begins in ends, at its first, or to. A CR is looked for only in what
// the LF leaves: it is rare.
qint64 lineStartIn(const char *data, qint64 from, qint64 to)
{
    // For the bytes a, LF, b, CR, c the LF gives 2 as the beginning, and the CR found after it
    // moves that to 4.
    const void *lineFeed = memrchr(data + from, '\n', size_t(to - from));
    const qint64 begin = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : from;
    const void *carriageReturn = memrchr(data + begin, '\r', size_t(to - begin));
    return carriageReturn ? static_cast<const char *>(carriageReturn) - data + 1 : begin;
}

qint64 lineEndIn(const char *data, qint64 from, qint64 to)
{
    const void *lineFeed = memchr(data + from, '\n', size_t(to - from));
    const qint64 end = lineFeed ? static_cast<const char *>(lineFeed) - data : to;
    const void *carriageReturn = memchr(data + from, '\r', size_t(end - from));
    return carriageReturn ? static_cast<const char *>(carriageReturn) - data : end;
}

} // namespace

SourceLines::SourceLines(const QByteArray &bytes) : m_bytes(bytes) { }

const DocumentEncoding &SourceLines::encoding()
{
    if (!m_encoding)
        m_encoding = readerEncoding(m_bytes);
    return *m_encoding;
}

LineAround SourceLines::lineAround(qint64 offset)
{
    LineAround line;
    const DocumentEncoding &documentEncoding = encoding();
    // An offset equal to the size is a place too: the document's end, with nothing after it.
    if (!documentEncoding.isValid() || offset < 0 || offset > m_bytes.size())
        return line;
    using Units = DocumentEncoding::Units;
    const Units units = documentEncoding.units();
    if (units == Units::Decoded) {
        decodeWhole();
        // m_starts runs parallel to m_text, so the index of the first start at or past the offset
        // is also the position in the text. From here on the window is counted in units of the
        // text, not in bytes.
        const qint64 at = qint64(std::lower_bound(m_starts.begin(), m_starts.end(), offset)
                                 - m_starts.begin());
        const qint64 first = qMax<qint64>(0, at - windowBytes);
        const qint64 last = qMin<qint64>(m_text.size(), at + windowBytes);
        qint64 start = at;
        while (start > first && !endsLine(m_text.at(int(start - 1)).unicode()))
            --start;
        qint64 end = at;
        while (end < last && !endsLine(m_text.at(int(end)).unicode()))
            ++end;
        // The loops stop at a line end or at the window's edge; the unit just outside tells which.
        line.cutBefore = start > 0 && !endsLine(m_text.at(int(start - 1)).unicode());
        line.cutAfter = end < m_text.size() && !endsLine(m_text.at(int(end)).unicode());
        line.before = m_text.mid(int(start), int(at - start));
        line.after = m_text.mid(int(at), int(end - at));
        line.valid = true;
        return line;
    }

    Span span;
    if (!spanAround(documentEncoding, offset, span))
        return line;
    line.cutBefore = span.cutBefore;
    line.cutAfter = span.cutAfter;
    line.before =
            documentEncoding.decode(m_bytes.constData() + span.start, span.offset - span.start);
    line.after = documentEncoding.decode(m_bytes.constData() + span.offset, span.end - span.offset);
    line.valid = true;
    return line;
}

bool SourceLines::bytesAround(qint64 offset, BytesAround &line)
{
    const DocumentEncoding &documentEncoding = encoding();
    using Units = DocumentEncoding::Units;
    Span span;
    // The encoding is tested before spanAround() runs, and line is written only after every test
    // has passed, so on false it is unchanged.
    if (!documentEncoding.isValid() || offset < 0 || offset > m_bytes.size()
        || (documentEncoding.units() != Units::Utf8
            && documentEncoding.units() != Units::SingleByte)
        || !spanAround(documentEncoding, offset, span))
        return false;
    line.before = m_bytes.constData() + span.start;
    line.beforeSize = span.offset - span.start;
    line.afterSize = span.end - span.offset;
    line.cutBefore = span.cutBefore;
    line.cutAfter = span.cutAfter;
    line.utf8 = documentEncoding.units() == Units::Utf8;
    return true;
}

bool SourceLines::spanAround(const DocumentEncoding &documentEncoding, qint64 offset,
                             Span &span) const
{
    using Units = DocumentEncoding::Units;
    const Units units = documentEncoding.units();
    const ByteUnits text { reinterpret_cast<const uchar *>(m_bytes.constData()), m_bytes.size(),
                           units == Units::Utf16LittleEndian || units == Units::Utf16BigEndian ? 2
                                                                                               : 1,
                           units == Units::Utf16BigEndian };
    const int step = text.unitSize;
    const qint64 bom = documentEncoding.byteOrderMarkLength();
    // Units are counted from the end of the byte order mark: with a mark of 2 bytes and units of
    // 2, offset 7 becomes 6.
    offset -= (offset - bom) % step; // a unit's first byte
    if (offset < bom)
        return false;
    // Back and on a unit at a time, up to the line's ends or the window's.
    qint64 first = offset - windowBytes;
    first = first <= bom ? bom : first + (step - (first - bom) % step) % step;
    // A last unit without its second byte is left out: 9 bytes in all, 2 of them the mark, give 7
    // % 2 = 1, so reading stops at 8.
    const qint64 last = qMin(text.size - (text.size - bom) % step, offset + windowBytes);
    qint64 start = offset;
    qint64 end = offset;
    if (step == 1) {
        start = lineStartIn(m_bytes.constData(), first, offset);
        end = lineEndIn(m_bytes.constData(), offset, last);
    } else {
        while (start > first && !endsLine(text.at(start - step)))
            start -= step;
        while (end < last && !endsLine(text.at(end)))
            end += step;
    }
    span.cutBefore = start > bom && !endsLine(text.at(start - step));
    span.cutAfter = end + step <= text.size && !endsLine(text.at(end));
    // A cut never halves a character.
    if (span.cutBefore) {
        // A window that begins inside a character moves forward past the rest of it, though never
        // beyond the place.
        if (step == 1 && units == Units::Utf8) {
            while (start < offset && isContinuationByte(text.data[start]))
                ++start;
        } else if (step == 2 && start < offset && isLowSurrogateUnit(text.at(start))) {
            start += 2;
        }
    }
    if (span.cutAfter) {
        // end is the first byte left out. If it is a continuation byte, its character began inside
        // the window: for E2 82 AC with end on AC, end goes back to E2 and the whole character is
        // left out.
        if (step == 1 && units == Units::Utf8) {
            while (end > offset && isContinuationByte(text.data[end]))
                --end;
        } else if (step == 2 && end > offset && isHighSurrogate(text.at(end - 2))) {
            end -= 2;
        }
    }
    span.start = start;
    span.offset = offset;
    span.end = end;
    return true;
}

QString SourceLines::text(qint64 offset, qint64 length)
{
    const DocumentEncoding &documentEncoding = encoding();
    if (!documentEncoding.isValid() || offset < 0 || length < 0 || offset + length > m_bytes.size())
        return QString();
    if (documentEncoding.units() != DocumentEncoding::Units::Decoded)
        return documentEncoding.decode(m_bytes.constData() + offset, length);
    decodeWhole();
    // Takes the characters that begin inside the range: with starts 0, 2 and 4, offset 2 and
    // length 2 give the one at index 1.
    const auto first = std::lower_bound(m_starts.begin(), m_starts.end(), offset);
    const auto last = std::lower_bound(first, m_starts.end(), offset + length);
    return m_text.mid(int(first - m_starts.begin()), int(last - first));
}

void SourceLines::decodeWhole()
{
    // Both callers have checked that the encoding is valid. The flag, rather than an empty m_text,
    // records the work, so an empty result is not decoded again.
    if (!m_decoded) {
        encoding().decodeWithOffsets(m_bytes, m_text, m_starts);
        m_decoded = true;
    }
}

} // namespace XmlLineBreaks
