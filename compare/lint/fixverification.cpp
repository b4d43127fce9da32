#include "fixverification.h"

#include "simplereadervalues.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <numeric>

namespace {

// A start tag's bytes, from '<' to '>'.
struct TagRange
{
    qint64 offset = 0;
    qint64 length = 0;
};

bool sameBytes(const QByteArray &bytes, qint64 at, const char *expected, qint64 size)
{
    return at >= 0 && at + size <= bytes.size()
            && std::memcmp(bytes.constData() + at, expected, size_t(size)) == 0;
}

// Proves that fixed is the original but at the breaks, where it holds their references, and
// says where the fixed start tags stand in it. Each break must lie inside its tag, before the
// closing '>', and the tags must follow one another: then the tags are all that changed.
QString compareOutsideBreaks(const QByteArray &original, const QByteArray &fixed,
                             const LiteralBreakScan &scan, std::vector<TagRange> &fixedTags)
{
    const QByteArray lineFeed = scan.encoding.encode(QStringLiteral("&#10;"));
    const QByteArray tab = scan.encoding.encode(QStringLiteral("&#9;"));
    qint64 shift = 0; // where fixed stands ahead of the original
    qint64 copied = 0;
    qint64 tagOffset = -1;
    qint64 tagEnd = scan.prologLength;
    for (const LiteralBreak &found : scan.breaks) {
        if (found.tagOffset != tagOffset) {
            if (found.tagOffset < tagEnd || found.tagLength <= 0)
                return QStringLiteral("a fixed start tag overlaps another, or the prolog");
            tagOffset = found.tagOffset;
            tagEnd = found.tagOffset + found.tagLength;
            fixedTags.push_back({ found.tagOffset + shift, found.tagLength });
        }
        if (found.byteOffset < copied || found.byteOffset <= found.tagOffset
            || found.byteLength <= 0 || found.byteOffset + found.byteLength >= tagEnd)
            return QStringLiteral("a break lies outside its start tag");
        if (!sameBytes(fixed, copied + shift, original.constData() + copied,
                       found.byteOffset - copied))
            return QStringLiteral("the fixed document differs from the original outside the "
                                  "breaks");
        const QByteArray &reference = found.kind == LiteralBreak::Kind::Tab ? tab : lineFeed;
        if (!sameBytes(fixed, found.byteOffset + shift, reference.constData(), reference.size()))
            return QStringLiteral("a break is not written as its reference");
        shift += reference.size() - found.byteLength;
        fixedTags.back().length += reference.size() - found.byteLength;
        copied = found.byteOffset + found.byteLength;
    }
    if (fixed.size() != original.size() + shift
        || !sameBytes(fixed, copied + shift, original.constData() + copied,
                      original.size() - copied))
        return QStringLiteral("the fixed document differs from the original outside the breaks");
    return QString();
}

// A document made of another's prolog (the declaration and the DTD, with the entities and the
// attribute types that values depend on) and some of its start tags, each as an empty element,
// inside one wrapper: a reader reads their values there as in the whole document, at a
// fraction of its size. In the excerpt, the wrapper is element 0 and the tags follow from 1.
class TagExcerpt
{
public:
    TagExcerpt(const DocumentEncoding &encoding, const QByteArray &bytes, qint64 prologLength,
               qint64 tagBytes)
        : m_encoding(encoding),
          m_close(encoding.encode(QStringLiteral(">"))),
          m_emptyClose(encoding.encode(QStringLiteral("/>")))
    {
        const QByteArray open = encoding.encode(QStringLiteral("<excerpt>"));
        m_bytes.reserve(int(prologLength + 2 * open.size() + tagBytes));
        m_bytes.append(bytes.constData(), int(prologLength));
        m_bytes.append(open);
    }

    void append(const char *bytes, qint64 size) { m_bytes.append(bytes, int(size)); }
    void append(const QByteArray &bytes) { m_bytes.append(bytes); }

    // The rest of a start tag, which must end in '>': made an empty element's where it is not.
    bool appendTagEnd(const char *bytes, qint64 size)
    {
        const auto endsWith = [&](const QByteArray &end) {
            return size >= end.size()
                    && std::memcmp(bytes + size - end.size(), end.constData(), size_t(end.size()))
                    == 0;
        };
        if (endsWith(m_emptyClose)) {
            append(bytes, size);
        } else if (endsWith(m_close)) {
            append(bytes, size - m_close.size());
            append(m_emptyClose);
        } else {
            return false;
        }
        return true;
    }

    QByteArray finish()
    {
        m_bytes.append(m_encoding.encode(QStringLiteral("</excerpt>")));
        return m_bytes;
    }

private:
    const DocumentEncoding &m_encoding;
    const QByteArray m_close;
    const QByteArray m_emptyClose;
    QByteArray m_bytes;
};

// The fixed start tags of the fixed document, as they are.
bool fixedExcerpt(const QByteArray &fixed, const LiteralBreakScan &scan,
                  const std::vector<TagRange> &tags, QByteArray &excerpt)
{
    const qint64 tagBytes =
            std::accumulate(tags.cbegin(), tags.cend(), qint64(tags.size()),
                            [](qint64 sum, const TagRange &tag) { return sum + tag.length; });
    TagExcerpt writer(scan.encoding, fixed, scan.prologLength, tagBytes);
    for (const TagRange &tag : tags) {
        if (!writer.appendTagEnd(fixed.constData() + tag.offset, tag.length))
            return false;
    }
    excerpt = writer.finish();
    return true;
}

// The fixed start tags of the original for the simple reader, with the literal CR LF and CR
// of the breaks written as LF, as a conforming reader's end-of-line handling reads them and
// the simple reader does not.
bool simpleReaderExcerpt(const QByteArray &original, const LiteralBreakScan &scan,
                         QByteArray &excerpt)
{
    qint64 tagBytes = 0;
    for (int at = 0; at < scan.breaks.size(); ++at) {
        if (at == 0 || scan.breaks.at(at).tagOffset != scan.breaks.at(at - 1).tagOffset)
            tagBytes += scan.breaks.at(at).tagLength + 1;
    }
    const QByteArray lineFeed = scan.encoding.encode(QStringLiteral("\n"));
    TagExcerpt writer(scan.encoding, original, scan.prologLength, tagBytes);
    for (int at = 0; at < scan.breaks.size();) {
        const LiteralBreak &first = scan.breaks.at(at);
        const qint64 tagEnd = first.tagOffset + first.tagLength;
        qint64 copied = first.tagOffset;
        for (; at < scan.breaks.size() && scan.breaks.at(at).tagOffset == first.tagOffset; ++at) {
            const LiteralBreak &found = scan.breaks.at(at);
            if (found.kind != LiteralBreak::Kind::CarriageReturnLineFeed
                && found.kind != LiteralBreak::Kind::CarriageReturn)
                continue;
            writer.append(original.constData() + copied, found.byteOffset - copied);
            writer.append(lineFeed);
            copied = found.byteOffset + found.byteLength;
        }
        if (!writer.appendTagEnd(original.constData() + copied, tagEnd - copied))
            return false;
    }
    excerpt = writer.finish();
    return true;
}

// Runs of spaces (U+0020 only) as one, none at either end: what the stream reader further
// makes of a value that the DTD declares of a tokenized type (NMTOKENS, IDREFS...), where the
// simple reader keeps them. Line feeds and tabs are left as they are.
QString withSpacesCollapsed(const QString &value)
{
    QString collapsed;
    collapsed.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char(' ') && (collapsed.isEmpty() || collapsed.endsWith(c)))
            continue;
        collapsed.append(c);
    }
    if (collapsed.endsWith(QLatin1Char(' ')))
        collapsed.chop(1);
    return collapsed;
}

bool readsAsWritten(const QString &simpleValue, const QString &streamValue)
{
    return simpleValue == streamValue || withSpacesCollapsed(simpleValue) == streamValue;
}

const ReadAttributeValue *findValue(const std::vector<ReadAttributeValue> &values,
                                    qint64 elementIndex, const QString &attributeName)
{
    auto at = std::lower_bound(values.cbegin(), values.cend(), elementIndex,
                               [](const ReadAttributeValue &value, qint64 index) {
                                   return value.elementIndex < index;
                               });
    for (; at != values.cend() && at->elementIndex == elementIndex; ++at) {
        if (at->attributeName == attributeName)
            return &*at;
    }
    return nullptr;
}

// The simple reader's values of the fixed attributes in the original, or why there are none.
struct SimpleReading
{
    std::vector<ReadAttributeValue> values;
    QString error;
};

SimpleReading readOriginalValues(const QByteArray &original, const LiteralBreakScan &scan,
                                 const std::vector<qint64> &excerptElements,
                                 const ReadingSelection &selection)
{
    SimpleReading reading;
    QByteArray excerpt;
    if (!simpleReaderExcerpt(original, scan, excerpt)) {
        reading.error = QStringLiteral("a start tag does not end in '>'");
        return reading;
    }
    QString error;
    if (!readSimpleReaderValues(excerpt, excerptElements, selection, reading.values, &error))
        reading.error = QStringLiteral("the simple reader cannot read the document: %1").arg(error);
    return reading;
}

} // namespace

QByteArray fixedDocument(const QByteArray &bytes, const LiteralBreakScan &scan)
{
    const QByteArray lineFeed = scan.encoding.encode(QStringLiteral("&#10;"));
    const QByteArray tab = scan.encoding.encode(QStringLiteral("&#9;"));
    QByteArray fixed;
    fixed.reserve(bytes.size() + scan.breaks.size() * lineFeed.size());
    qint64 copied = 0;
    for (const LiteralBreak &found : scan.breaks) {
        fixed.append(bytes.constData() + copied, int(found.byteOffset - copied));
        fixed.append(found.kind == LiteralBreak::Kind::Tab ? tab : lineFeed);
        copied = found.byteOffset + found.byteLength;
    }
    fixed.append(bytes.constData() + copied, int(bytes.size() - copied));
    return fixed;
}

QString verifyFix(const QByteArray &original, const QByteArray &fixed, const LiteralBreakScan &scan,
                  const ReadingSelection &selection)
{
    std::vector<TagRange> fixedTags;
    const QString difference = compareOutsideBreaks(original, fixed, scan, fixedTags);
    if (!difference.isEmpty())
        return difference;

    // In the excerpts, the fixed elements are 1, 2... in order.
    std::vector<qint64> excerptElements(fixedTags.size());
    std::iota(excerptElements.begin(), excerptElements.end(), 1);
    // What the simple reader reads depends on the original alone: it is read on a thread of
    // its own meanwhile. Leaving early waits for it.
    std::future<SimpleReading> simple = std::async(
            std::launch::async | std::launch::deferred, readOriginalValues, std::cref(original),
            std::cref(scan), std::cref(excerptElements), std::cref(selection));

    QByteArray excerpt;
    if (!fixedExcerpt(fixed, scan, fixedTags, excerpt))
        return QStringLiteral("a fixed start tag does not end in '>'");
    // Every element in the excerpt is a fixed one: all of them are checked. The prefixes
    // are declared in the tags' ancestors, which the excerpt leaves out.
    ReadingSelection everyElement = selection;
    everyElement.allElements = true;
    const LiteralBreakScan rescan =
            locateLiteralBreaks(excerpt, everyElement, false, excerptElements, false);
    if (rescan.failed)
        return QStringLiteral("the fixed start tags do not parse: %1").arg(rescan.errorString);
    // Each tag must come out as one element: none may take in another, or the excerpt's end.
    if (rescan.elementCount != qint64(fixedTags.size()) + 1)
        return QStringLiteral("the fixed start tags do not read as one element each");
    if (!rescan.breaks.isEmpty())
        return QStringLiteral("the check still finds literal breaks in the fixed document");

    const SimpleReading expected = simple.get();
    if (!expected.error.isEmpty())
        return expected.error;

    qint64 excerptIndex = 0;
    const LiteralBreak *previous = nullptr;
    for (const LiteralBreak &found : scan.breaks) {
        if (!previous || previous->tagOffset != found.tagOffset)
            ++excerptIndex;
        else if (previous->attributeName == found.attributeName)
            continue;
        previous = &found;
        const ReadAttributeValue *before =
                findValue(expected.values, excerptIndex, found.attributeName);
        const ReadAttributeValue *after =
                findValue(rescan.values, excerptIndex, found.attributeName);
        if (!before || !after || !readsAsWritten(before->value, after->value)) {
            return QStringLiteral("attribute %1 of element %2 would not read as written "
                                  "once fixed")
                    .arg(found.attributeName, found.elementName);
        }
    }
    return QString();
}
