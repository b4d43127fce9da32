#ifndef CODEUNITS_H
#define CODEUNITS_H

#include "text/documentencoding.h"
#include "text/lineends.h"

#include <QByteArray>
#include <QString>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>
#include <vector>

namespace XmlLineBreaks {

// A document's code units, read as numbers, in each encoding the reader reads: markup
// characters are one unit each in all of them and never part of another character. With them,
// the reader's character offsets map back to the file's bytes, and lines and columns are
// counted as the file has them.

inline constexpr uint tabUnit = 0x09;

inline bool isXmlSpace(uint unit)
{
    return unit == 0x20 || unit == tabUnit || unit == lineFeedUnit || unit == carriageReturnUnit;
}

inline bool isLowSurrogate(uint unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// Eight bytes at a time, for the encodings whose units are bytes: whether a word holds a byte
// of the given value (exact: no word without one says it does).
inline quint64 repeatedByte(uchar byte)
{
    return 0x0101010101010101ULL * byte;
}

inline bool holdsByte(quint64 word, quint64 repeated)
{
    const quint64 x = word ^ repeated;
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

inline quint64 wordAt(const uchar *data)
{
    quint64 word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

// The document's code units, read as numbers. Markup characters are one unit each in all of
// them and never part of another character.
struct Utf8Units
{
    static constexpr bool unitsAreBytes = true;
    const uchar *data;
    qint64 size;

    uint at(qint64 i) const { return data[i]; }
    bool placeable() const { return true; }
    qint64 byteOffset(qint64 i) const { return i; }
    // The bytes of the first i units.
    qint64 prefixLength(qint64 i) const { return byteOffset(i); }
    qint64 codePoints(qint64 from, qint64 to) const
    {
        // Every byte but the continuation bytes (10xxxxxx) starts a code point; eight at a time.
        qint64 count = 0;
        for (; from + 8 <= to; from += 8) {
            const quint64 word = wordAt(data + from);
            // Most words are ASCII: no count of their bits is needed.
            if (!(word & 0x8080808080808080ULL)) {
                count += 8;
                continue;
            }
            const quint64 continuations = word & ~(word << 1) & 0x8080808080808080ULL;
            count += 8 - qPopulationCount(continuations);
        }
        return count
                + std::count_if(data + from, data + to, [](uchar b) { return (b & 0xc0) != 0x80; });
    }
    QString text(qint64 from, qint64 to) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(data + from), int(to - from));
    }
};

struct SingleByteUnits
{
    static constexpr bool unitsAreBytes = true;
    const uchar *data;
    qint64 size;
    const DocumentEncoding *encoding;

    uint at(qint64 i) const { return data[i]; }
    bool placeable() const { return true; }
    qint64 byteOffset(qint64 i) const { return i; }
    // The bytes of the first i units.
    qint64 prefixLength(qint64 i) const { return byteOffset(i); }
    qint64 codePoints(qint64 from, qint64 to) const { return to - from; }
    QString text(qint64 from, qint64 to) const
    {
        return encoding->decode(reinterpret_cast<const char *>(data + from), to - from);
    }
};

template<bool BigEndian>
struct Utf16Units
{
    static constexpr bool unitsAreBytes = false;
    const uchar *data;
    qint64 size; // in units

    uint at(qint64 i) const
    {
        return BigEndian ? uint(data[2 * i]) << 8 | data[2 * i + 1]
                         : uint(data[2 * i + 1]) << 8 | data[2 * i];
    }
    bool placeable() const { return true; }
    qint64 byteOffset(qint64 i) const { return 2 * i; }
    qint64 prefixLength(qint64 i) const { return byteOffset(i); }
    qint64 codePoints(qint64 from, qint64 to) const
    {
        qint64 count = 0;
        for (qint64 i = from; i < to; ++i)
            count += isLowSurrogate(at(i)) ? 0 : 1;
        return count;
    }
    QString text(qint64 from, qint64 to) const
    {
        QString result(int(to - from), Qt::Uninitialized);
        for (qint64 i = from; i < to; ++i)
            result[int(i - from)] = QChar(ushort(at(i)));
        return result;
    }
};

// Where each character of a decoded text starts in the bytes, found only once a byte offset is
// asked for: it takes a codec call for each byte, and most documents need none. Byte by byte,
// each character is known by the byte that completes it; where that gives another text than
// the whole decoding, no offset fits, and ready() says so.
class DecodedStarts
{
public:
    DecodedStarts(const QByteArray &bytes, const DocumentEncoding &encoding, const QString &text)
        : m_bytes(bytes), m_encoding(encoding), m_text(text)
    {
    }

    bool ready()
    {
        if (m_state == State::Unknown) {
            QString byteWise;
            m_encoding.decodeWithOffsets(m_bytes, byteWise, m_starts);
            m_state = byteWise == m_text ? State::Ready : State::Mismatched;
        }
        return m_state == State::Ready;
    }
    qint64 at(qint64 i) const { return m_starts[size_t(i)]; }

    // The bytes of the first characters, told without the starts of all: the shortest prefix
    // that decodes, whole, to those characters; -1 where none does. Searched by doubling, then
    // halving: a document's prolog is short, the whole text may not be.
    qint64 prefixLength(qint64 characters) const
    {
        if (m_state == State::Ready)
            return at(characters);
        const qint64 size = m_bytes.size();
        const auto decodedLength = [&](qint64 length) {
            return qint64(m_encoding.decode(m_bytes.constData(), length).size());
        };
        // Each character takes one byte at least.
        qint64 low = qMin(characters, size);
        if (decodedLength(low) >= characters)
            return fits(low, characters) ? low : -1;
        qint64 high = low;
        do {
            low = high;
            high = qMin(size, qMax<qint64>(1, 2 * high));
        } while (high < size && decodedLength(high) < characters);
        // decodedLength(low) < characters, and high decodes to as many or is the whole file.
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (decodedLength(middle) >= characters ? high : low) = middle;
        }
        return fits(high, characters) ? high : -1;
    }

private:
    bool fits(qint64 length, qint64 characters) const
    {
        return QStringView(m_encoding.decode(m_bytes.constData(), length))
                == QStringView(m_text).left(characters);
    }

    enum class State { Unknown, Ready, Mismatched };
    const QByteArray &m_bytes;
    const DocumentEncoding &m_encoding;
    const QString &m_text;
    std::vector<qint64> m_starts;
    State m_state = State::Unknown;
};

struct DecodedUnits
{
    static constexpr bool unitsAreBytes = false;
    const QChar *data;
    qint64 size;
    DecodedStarts *starts;

    uint at(qint64 i) const { return data[i].unicode(); }
    // Whether byteOffset() may be asked: true once the starts are known to fit the text.
    bool placeable() const { return starts->ready(); }
    qint64 byteOffset(qint64 i) const { return starts->at(i); }
    qint64 prefixLength(qint64 i) const { return starts->prefixLength(i); }
    qint64 codePoints(qint64 from, qint64 to) const
    {
        return std::count_if(data + from, data + to, [](QChar c) { return !c.isLowSurrogate(); });
    }
    QString text(qint64 from, qint64 to) const { return QString(data + from, int(to - from)); }
};

// From the reader's character offsets (UTF-16 units of the decoded text, a byte order mark
// not counted) to code units of the file, going forward only.
struct Utf8Offsets
{
    const uchar *data;
    qint64 size;
    qint64 unit;
    qint64 characters = 0;

    qint64 unitAt(qint64 characterOffset)
    {
        // ASCII bytes many at a time where they are; the reader refuses malformed UTF-8, so
        // elsewhere lead bytes tell each sequence's length.
        while (characters < characterOffset && unit < size) {
            while (characters + 32 <= characterOffset && unit + 32 <= size
                   && !((wordAt(data + unit) | wordAt(data + unit + 8) | wordAt(data + unit + 16)
                         | wordAt(data + unit + 24))
                        & 0x8080808080808080ULL)) {
                unit += 32;
                characters += 32;
            }
            if (characters == characterOffset || unit >= size)
                break;
            if (characters + 8 <= characterOffset && unit + 8 <= size) {
                quint64 word;
                std::memcpy(&word, data + unit, sizeof word);
                if (!(word & 0x8080808080808080ULL)) {
                    unit += 8;
                    characters += 8;
                    continue;
                }
            }
            const uchar lead = data[unit];
            const int length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            unit += length;
            characters += length == 4 ? 2 : 1;
        }
        return characters == characterOffset ? unit : -1;
    }
};

struct FixedOffsets
{
    qint64 skipped; // the byte order mark, in units

    qint64 unitAt(qint64 characterOffset) const { return skipped + characterOffset; }
};

// Where each line starts, counted forward as far as the breaks found.
template<typename Units>
struct LineCursor
{
    const Units &units;
    qint64 unit;
    qint64 lineNumber = 1;
    qint64 lineStart;
    qint64 countedTo = -1; // the characters of its line before this unit are counted
    qint64 counted = 0;

    LineCursor(const Units &units, qint64 start) : units(units), unit(start), lineStart(start) { }

    // The column of the unit at target, on or after the last one asked for: the characters
    // before it on its line are counted on from there, or a long line would be counted again
    // for each break on it.
    qint64 columnAt(qint64 target)
    {
        advanceTo(target);
        if (countedTo < lineStart) {
            countedTo = lineStart;
            counted = 0;
        }
        counted += units.codePoints(countedTo, target);
        countedTo = target;
        return 1 + counted;
    }

    void advanceTo(qint64 target)
    {
        if constexpr (Units::unitsAreBytes) {
            if (unit < target && advanceOverLineFeeds(target))
                return;
        }
        for (; unit < target; ++unit) {
            if constexpr (Units::unitsAreBytes) {
                // Most of a document is no line end: past it eight bytes at a time.
                while (unit + 8 <= target && !holdsLineEnd(wordAt(units.data + unit)))
                    unit += 8;
                if (unit == target)
                    break;
            }
            if (endsLineAt(units, unit)) {
                ++lineNumber;
                lineStart = unit + 1;
            }
        }
    }

    // Where no carriage return stands before target, as in most documents, only line feeds end
    // lines: found one after the other by the C library's vectorised search.
    bool advanceOverLineFeeds(qint64 target)
    {
        const uchar *from = units.data + unit;
        const size_t length = size_t(target - unit);
        if (std::memchr(from, carriageReturnUnit, length))
            return false;
        const uchar *to = from + length;
        for (const uchar *at = from; at < to; ++at) {
            at = static_cast<const uchar *>(std::memchr(at, lineFeedUnit, size_t(to - at)));
            if (!at)
                break;
            ++lineNumber;
            lineStart = at + 1 - units.data;
        }
        unit = target;
        return true;
    }

    static bool holdsLineEnd(quint64 word)
    {
        return holdsByte(word, repeatedByte(lineFeedUnit))
                || holdsByte(word, repeatedByte(carriageReturnUnit));
    }
};

// Calls work(units, offsets, firstUnit) with the document's code units, the map from the
// reader's character offsets to them, and the first unit after the byte order mark.
template<typename Work>
void withCodeUnits(const QByteArray &bytes, const DocumentEncoding &encoding, Work &&work)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    const int mark = encoding.byteOrderMarkLength();
    switch (encoding.units()) {
    case DocumentEncoding::Units::Utf8:
        work(Utf8Units { data, size }, Utf8Offsets { data, size, mark }, qint64(mark));
        break;
    case DocumentEncoding::Units::SingleByte:
        work(SingleByteUnits { data, size, &encoding }, FixedOffsets { 0 }, qint64(0));
        break;
    case DocumentEncoding::Units::Utf16LittleEndian:
        work(Utf16Units<false> { data, size / 2 }, FixedOffsets { mark / 2 }, qint64(mark / 2));
        break;
    case DocumentEncoding::Units::Utf16BigEndian:
        work(Utf16Units<true> { data, size / 2 }, FixedOffsets { mark / 2 }, qint64(mark / 2));
        break;
    case DocumentEncoding::Units::Decoded: {
        // In one call: the codec's cost is mostly per call, not per byte.
        const QString text = encoding.decode(bytes.constData(), bytes.size());
        DecodedStarts starts(bytes, encoding, text);
        work(DecodedUnits { text.constData(), text.size(), &starts }, FixedOffsets { 0 },
             qint64(0));
        break;
    }
    }
}

// Where the start tag that ends just before end begins: '<' cannot stand in an attribute
// value, so the last one before end opens it.
template<typename Units>
qint64 startTagBegin(const Units &units, qint64 end)
{
    qint64 at = end - 1;
    while (at > 0 && units.at(at) != '<')
        --at;
    return at;
}

// The last c in [begin, end), or null: memrchr over windows that double from the end, so that
// the work is the distance to the byte found even where memrchr is intercepted (the sanitizers
// check the whole range they are given, which made every tag cost its whole prefix).
inline const uchar *lastByteIn(const uchar *begin, const uchar *end, uchar c)
{
    size_t window = 256;
    while (end > begin) {
        const size_t length = qMin(window, size_t(end - begin));
        if (const void *found = memrchr(end - length, c, length))
            return static_cast<const uchar *>(found);
        end -= length;
        window *= 2;
    }
    return nullptr;
}

// Code units looked for together, known when compiled (the lint's rules give them): each test
// is a fold over them, which the compiler writes out as a comparison with each constant.
template<uint... Wanted>
struct UnitSet
{
    static constexpr bool contains(uint unit) { return (false | ... | (unit == Wanted)); }
    // In bytes, by the C library's vectorised search for each.
    static bool inBytes(const uchar *data, size_t length)
    {
        return (std::memchr(data, int(Wanted), length) || ...);
    }
};

// The same, and whether a unit of Wanted (with withReferences, also a '&') stands anywhere in
// the tag: most tags hold none, and need not be read further.
template<typename Wanted, typename Units>
qint64 startTagBegin(const Units &units, qint64 end, bool &holdsWanted, bool withReferences = false)
{
    qint64 at = end - 1;
    if constexpr (Units::unitsAreBytes) {
        // The C library's vectorised searches: back to the '<', then forward for a wanted unit.
        const auto *opening = lastByteIn(units.data + 1, units.data + qMax<qint64>(end, 1), '<');
        if (!opening)
            opening = units.data;
        const size_t length = size_t(units.data + end - opening);
        holdsWanted = Wanted::inBytes(opening, length)
                || (withReferences && std::memchr(opening, '&', length));
        return opening - units.data;
    } else {
        uint found = 0;
        for (; at > 0; --at) {
            const uint c = units.at(at);
            if (c == '<')
                break;
            found |= uint(Wanted::contains(c)) | uint(withReferences && c == '&');
        }
        holdsWanted = found != 0;
        return at;
    }
}

} // namespace XmlLineBreaks

#endif // CODEUNITS_H
