#include "breakfinder.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint lineFeed = 0x0a;
constexpr uint carriageReturn = 0x0d;
constexpr uint tab = 0x09;

bool isXmlSpace(uint unit)
{
    return unit == 0x20 || unit == tab || unit == lineFeed || unit == carriageReturn;
}

bool isLowSurrogate(uint unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// The document's code units, read as numbers. Markup characters are one unit each in all of
// them and never part of another character.
struct Utf8Units
{
    const uchar *data;
    qint64 size;

    uint at(qint64 i) const { return data[i]; }
    qint64 byteOffset(qint64 i) const { return i; }
    qint64 codePoints(qint64 from, qint64 to) const
    {
        return std::count_if(data + from, data + to, [](uchar b) { return (b & 0xc0) != 0x80; });
    }
    QString text(qint64 from, qint64 to) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(data + from), int(to - from));
    }
};

struct SingleByteUnits
{
    const uchar *data;
    qint64 size;
    const DocumentEncoding *encoding;

    uint at(qint64 i) const { return data[i]; }
    qint64 byteOffset(qint64 i) const { return i; }
    qint64 codePoints(qint64 from, qint64 to) const { return to - from; }
    QString text(qint64 from, qint64 to) const
    {
        return encoding->decode(reinterpret_cast<const char *>(data + from), to - from);
    }
};

template<bool BigEndian>
struct Utf16Units
{
    const uchar *data;
    qint64 size; // in units

    uint at(qint64 i) const
    {
        return BigEndian ? uint(data[2 * i]) << 8 | data[2 * i + 1]
                         : uint(data[2 * i + 1]) << 8 | data[2 * i];
    }
    qint64 byteOffset(qint64 i) const { return 2 * i; }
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

struct DecodedUnits
{
    const QChar *data;
    qint64 size;
    const qint64 *starts; // size + 1 entries

    uint at(qint64 i) const { return data[i].unicode(); }
    qint64 byteOffset(qint64 i) const { return starts[i]; }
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
        // Eight ASCII bytes at a time where they are; the reader refuses malformed UTF-8, so
        // elsewhere lead bytes tell each sequence's length.
        while (characters < characterOffset && unit < size) {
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
        for (; unit < target; ++unit) {
            const uint c = units.at(unit);
            if (c == lineFeed
                || (c == carriageReturn
                    && (unit + 1 >= units.size || units.at(unit + 1) != lineFeed))) {
                ++lineNumber;
                lineStart = unit + 1;
            }
        }
    }
};

class Scanner
{
public:
    Scanner(const ReadingSelection &selection, bool withPositions,
            const std::vector<qint64> &valuesOf, LiteralBreakScan &scan)
        : m_selection(selection), m_withPositions(withPositions), m_valuesOf(valuesOf), m_scan(scan)
    {
    }

    // Continues the reader, which stands at the first start tag.
    template<typename Units, typename Offsets>
    void run(QXmlStreamReader &xml, const Units &units, Offsets offsets, qint64 firstUnit)
    {
        LineCursor<Units> lines(units, firstUnit);
        const qint64 rootEnd = offsets.unitAt(xml.characterOffset());
        if (rootEnd > 0 && rootEnd <= units.size)
            m_scan.prologLength = units.byteOffset(tagStart(units, rootEnd));
        auto wantedValues = m_valuesOf.cbegin();
        m_scan.values.reserve(m_valuesOf.size());
        qint64 elementIndex = -1;
        qint64 unplaced = 0;
        for (; !xml.hasError() && !xml.atEnd(); xml.readNext()) {
            if (!xml.isStartElement())
                continue;
            ++elementIndex;
            ++m_scan.elementCount;
            while (wantedValues != m_valuesOf.cend() && *wantedValues < elementIndex)
                ++wantedValues;
            if (wantedValues != m_valuesOf.cend() && *wantedValues == elementIndex)
                keepValues(xml, elementIndex);
            if (!m_selection.selectsElement(xml.name()))
                continue;
            const qint64 end = offsets.unitAt(xml.characterOffset());
            if (end < 2 || end > units.size || units.at(end - 1) != '>') {
                // The tag came from an entity's replacement text: the reader stands just past
                // the reference, at its ';'. Anywhere else, the offsets went wrong.
                if (end < 1 || end > units.size || units.at(end - 1) != ';')
                    ++unplaced;
                continue;
            }
            if (!readStartTag(xml, units, lines, end, elementIndex))
                ++unplaced;
        }
        if (xml.hasError()) {
            m_scan.failed = true;
            m_scan.errorString = xml.errorString();
            m_scan.errorLineNumber = xml.lineNumber();
            m_scan.errorColumnNumber = xml.columnNumber();
        } else if (unplaced > 0) {
            m_scan.failed = true;
            m_scan.errorString = QStringLiteral("%1 start tags could not be found in the bytes "
                                                "of the file (encoding %2)")
                                         .arg(unplaced)
                                         .arg(m_scan.encoding.name());
        }
    }

private:
    void keepValues(const QXmlStreamReader &xml, qint64 elementIndex)
    {
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const auto name = attribute.qualifiedName();
            if (!selectsAttribute(name))
                continue;
            // The names repeat: one string is shared by all values of a name in a row.
            if (name != m_lastValueName)
                m_lastValueName = name.toString();
            m_scan.values.push_back(
                    { elementIndex, m_lastValueName, attribute.value().toString() });
        }
    }

    bool selectsAttribute(QStringView name) const
    {
        return selectsLintAttribute(m_selection, name);
    }

    // Where the start tag that ends just before end begins: '<' cannot stand in an attribute
    // value, so the last one before end opens it.
    template<typename Units>
    static qint64 tagStart(const Units &units, qint64 end)
    {
        qint64 at = end - 1;
        while (at > 0 && units.at(at) != '<')
            --at;
        return at;
    }

    // Names repeat from tag to tag: the last one is kept, so that a repeated name is shared,
    // not decoded again.
    template<typename Units>
    QString attributeNameOf(const Units &units, qint64 from, qint64 to)
    {
        const qint64 length = to - from;
        bool same = length == m_lastAttributeName.size();
        for (qint64 i = 0; same && i < length; ++i)
            same = units.at(from + i) == m_lastAttributeName.at(int(i)).unicode();
        if (!same)
            m_lastAttributeName = units.text(from, to);
        return m_lastAttributeName;
    }

    QString elementNameOf(const QXmlStreamReader &xml)
    {
        if (xml.qualifiedName() != m_lastElementName)
            m_lastElementName = xml.qualifiedName().toString();
        return m_lastElementName;
    }

    // The start tag that ends just before end. The reader has proved its syntax.
    template<typename Units>
    bool readStartTag(const QXmlStreamReader &xml, const Units &units, LineCursor<Units> &lines,
                      qint64 end, qint64 elementIndex)
    {
        qint64 at = tagStart(units, end);
        if (units.at(at) != '<')
            return false;
        const qint64 tagOffset = units.byteOffset(at);
        const qint64 tagLength = units.byteOffset(end) - tagOffset;
        const auto skipSpace = [&] {
            while (at < end && isXmlSpace(units.at(at)))
                ++at;
        };
        while (at < end && !isXmlSpace(units.at(at)) && units.at(at) != '/' && units.at(at) != '>')
            ++at;
        QString elementName;
        for (;;) {
            skipSpace();
            if (at >= end)
                return false;
            if (units.at(at) == '/' || units.at(at) == '>')
                return true;
            const qint64 nameStart = at;
            while (at < end && !isXmlSpace(units.at(at)) && units.at(at) != '=')
                ++at;
            const qint64 nameEnd = at;
            skipSpace();
            if (at >= end || units.at(at) != '=')
                return false;
            ++at;
            skipSpace();
            if (at >= end)
                return false;
            const uint quote = units.at(at++);
            const qint64 valueStart = at;
            while (at < end && units.at(at) != quote)
                ++at;
            if (at >= end)
                return false;
            const qint64 valueEnd = at++;

            QString attributeName;
            for (qint64 i = valueStart; i < valueEnd; ++i) {
                const uint c = units.at(i);
                if (c != lineFeed && c != carriageReturn && c != tab)
                    continue;
                if (attributeName.isNull()) {
                    attributeName = attributeNameOf(units, nameStart, nameEnd);
                    if (!selectsAttribute(attributeName))
                        break;
                    if (elementName.isNull())
                        elementName = elementNameOf(xml);
                }
                LiteralBreak found;
                qint64 length = 1;
                if (c == lineFeed) {
                    found.kind = LiteralBreak::Kind::LineFeed;
                } else if (c == tab) {
                    found.kind = LiteralBreak::Kind::Tab;
                } else if (i + 1 < valueEnd && units.at(i + 1) == lineFeed) {
                    found.kind = LiteralBreak::Kind::CarriageReturnLineFeed;
                    length = 2;
                } else {
                    found.kind = LiteralBreak::Kind::CarriageReturn;
                }
                found.byteOffset = units.byteOffset(i);
                found.byteLength = units.byteOffset(i + length) - found.byteOffset;
                if (m_withPositions) {
                    found.columnNumber = lines.columnAt(i);
                    found.lineNumber = lines.lineNumber;
                }
                found.elementIndex = elementIndex;
                found.tagOffset = tagOffset;
                found.tagLength = tagLength;
                found.elementName = elementName;
                found.attributeName = attributeName;
                m_scan.breaks.append(found);
                i += length - 1;
            }
        }
    }

    const ReadingSelection &m_selection;
    const bool m_withPositions;
    const std::vector<qint64> &m_valuesOf;
    LiteralBreakScan &m_scan;
    QString m_lastAttributeName;
    QString m_lastValueName;
    QString m_lastElementName;
};

} // namespace

bool selectsLintAttribute(const ReadingSelection &selection, QStringView qualifiedName)
{
    if (selection.allAttributes) {
        return qualifiedName != QLatin1String("xmlns")
                && !qualifiedName.startsWith(QLatin1String("xmlns:"));
    }
    for (const QString &attributeName : selection.attributeNames) {
        if (qualifiedName == attributeName)
            return true;
    }
    return false;
}

LiteralBreakScan locateLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                                     bool withPositions, const std::vector<qint64> &valuesOf,
                                     bool namespaceProcessing)
{
    LiteralBreakScan scan;
    // Read through a device, so that the reader decodes a piece at a time, not all at once.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    xml.setNamespaceProcessing(namespaceProcessing);
    // The encoding is settled once the declaration, if any, has been read. Its name is kept
    // at once: the reader's reference to it does not stay valid.
    QString declaredEncoding;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartDocument)
            declaredEncoding = xml.documentEncoding().toString();
        else if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (xml.hasError()) {
        scan.failed = true;
        scan.errorString = xml.errorString();
        scan.errorLineNumber = xml.lineNumber();
        scan.errorColumnNumber = xml.columnNumber();
        return scan;
    }
    if (!xml.isStartElement())
        return scan; // no element at all: the reader reported that as an error above

    scan.encoding = DocumentEncoding::forDocument(bytes, declaredEncoding);
    if (!scan.encoding.isValid()) {
        scan.failed = true;
        scan.errorString = scan.encoding.errorString();
        return scan;
    }

    Scanner scanner(selection, withPositions, valuesOf, scan);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    const int mark = scan.encoding.byteOrderMarkLength();
    switch (scan.encoding.units()) {
    case DocumentEncoding::Units::Utf8:
        scanner.run(xml, Utf8Units { data, size }, Utf8Offsets { data, size, mark }, mark);
        break;
    case DocumentEncoding::Units::SingleByte:
        scanner.run(xml, SingleByteUnits { data, size, &scan.encoding }, FixedOffsets { 0 }, 0);
        break;
    case DocumentEncoding::Units::Utf16LittleEndian:
        scanner.run(xml, Utf16Units<false> { data, size / 2 }, FixedOffsets { mark / 2 }, mark / 2);
        break;
    case DocumentEncoding::Units::Utf16BigEndian:
        scanner.run(xml, Utf16Units<true> { data, size / 2 }, FixedOffsets { mark / 2 }, mark / 2);
        break;
    case DocumentEncoding::Units::Decoded: {
        QString text;
        std::vector<qint64> starts;
        scan.encoding.decodeWithOffsets(bytes, text, starts);
        scanner.run(xml, DecodedUnits { text.constData(), text.size(), starts.data() },
                    FixedOffsets { 0 }, 0);
        break;
    }
    }
    return scan;
}
