#include "fixverification.h"

#include "attributereport.h"
#include "breakfinder.h"
#include "documentprolog.h"
#include "simplereadervalues.h"
#include "tagexcerpt.h"

#include <QBuffer>
#include <QXmlStreamReader>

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

// Proves that fixed is the original but at the edits, where it holds their replacements, and
// says where the fixed start tags stand in it. Each edit must lie inside its tag, after the '<'
// and before the closing '>', and the tags must follow the prolog and one another.
QString compareOutsideEdits(const QByteArray &original, const QByteArray &fixed,
                            const QVector<Diagnostic> &diagnostics, qint64 prolog,
                            std::vector<TagRange> &fixedTags)
{
    qint64 shift = 0; // where fixed stands ahead of the original
    qint64 copied = 0;
    qint64 tagOffset = -1;
    qint64 tagEnd = prolog;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        if (diagnostic.contextOffset != tagOffset) {
            if (diagnostic.contextOffset < tagEnd || diagnostic.contextLength <= 0)
                return QStringLiteral("a fixed start tag overlaps another, or the prolog");
            tagOffset = diagnostic.contextOffset;
            tagEnd = diagnostic.contextOffset + diagnostic.contextLength;
            fixedTags.push_back({ tagOffset + shift, diagnostic.contextLength });
        }
        for (const TextEdit &edit : diagnostic.fix.edits) {
            if (edit.byteOffset < copied || edit.byteOffset <= tagOffset || edit.byteLength < 0
                || edit.byteOffset + edit.byteLength >= tagEnd)
                return QStringLiteral("a break lies outside its start tag");
            if (!sameBytes(fixed, copied + shift, original.constData() + copied,
                           edit.byteOffset - copied))
                return QStringLiteral("the fixed document differs from the original outside "
                                      "the breaks");
            if (!sameBytes(fixed, edit.byteOffset + shift, edit.replacement.constData(),
                           edit.replacement.size()))
                return QStringLiteral("a break is not written as its reference");
            const qint64 growth = edit.replacement.size() - edit.byteLength;
            shift += growth;
            fixedTags.back().length += growth;
            copied = edit.byteOffset + edit.byteLength;
        }
    }
    if (fixed.size() != original.size() + shift
        || !sameBytes(fixed, copied + shift, original.constData() + copied,
                      original.size() - copied))
        return QStringLiteral("the fixed document differs from the original outside the breaks");
    return QString();
}

// The fixed start tags of the fixed document, as they are.
bool fixedExcerpt(const QByteArray &fixed, const DocumentEncoding &encoding, qint64 prolog,
                  const std::vector<TagRange> &tags, QByteArray &excerpt)
{
    const qint64 tagBytes =
            std::accumulate(tags.cbegin(), tags.cend(), qint64(tags.size()),
                            [](qint64 sum, const TagRange &tag) { return sum + tag.length; });
    TagExcerpt writer(encoding, fixed, prolog, tagBytes);
    for (const TagRange &tag : tags) {
        if (!writer.appendTagEnd(fixed.constData() + tag.offset, tag.length))
            return false;
    }
    excerpt = writer.finish();
    return true;
}

bool isLineEnd(Rule rule)
{
    return rule == Rule::LiteralCarriageReturnLineFeed || rule == Rule::LiteralCarriageReturn;
}

// The fixed start tags of the original for the simple reader, with the literal CR LF and CR
// of the breaks written as LF, as a conforming reader's end-of-line handling reads them and
// the simple reader does not.
bool simpleReaderExcerpt(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                         const DocumentEncoding &encoding, qint64 prolog, QByteArray &excerpt)
{
    qint64 tagBytes = 0;
    for (int at = 0; at < diagnostics.size(); ++at) {
        if (at == 0 || diagnostics.at(at).contextOffset != diagnostics.at(at - 1).contextOffset)
            tagBytes += diagnostics.at(at).contextLength + 1;
    }
    const QByteArray lineFeed = encoding.encode(QStringLiteral("\n"));
    TagExcerpt writer(encoding, original, prolog, tagBytes);
    for (int at = 0; at < diagnostics.size();) {
        const Diagnostic &first = diagnostics.at(at);
        const qint64 tagEnd = first.contextOffset + first.contextLength;
        qint64 copied = first.contextOffset;
        for (; at < diagnostics.size() && diagnostics.at(at).contextOffset == first.contextOffset;
             ++at) {
            const Diagnostic &found = diagnostics.at(at);
            if (!isLineEnd(found.rule))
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

// What a reader read from an excerpt: the chosen values of its elements, or why nothing.
struct ExcerptValues
{
    std::vector<ReadAttributeValue> values; // by element, in order
    qint64 elementCount = 0;
    QString error;
};

// The stream reader's values of the excerpt's elements. The prefixes are declared in the tags'
// ancestors, which the excerpt leaves out: it is read without namespace processing.
ExcerptValues readStreamValues(const QByteArray &excerpt, const ReadingSelection &selection)
{
    ExcerptValues read;
    QBuffer buffer;
    buffer.setData(excerpt);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    xml.setNamespaceProcessing(false);
    const ReadingSelection chosen = selection.withoutNamespaceDeclarations();
    ReportedValue reported;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const qint64 elementIndex = read.elementCount++;
        reportChosenAttributes(
                StreamAttributes(xml.attributes()), chosen, reported,
                [&](const ReportedValue &value) {
                    if (value.hasAttribute)
                        read.values.push_back({ elementIndex, value.attributeName, value.value });
                });
    }
    if (xml.hasError())
        read.error = xml.errorString();
    return read;
}

// The simple reader's values of the fixed attributes in the original, or why there are none.
ExcerptValues readOriginalValues(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                                 const DocumentEncoding &encoding, qint64 prolog,
                                 const std::vector<qint64> &excerptElements,
                                 const ReadingSelection &selection)
{
    ExcerptValues read;
    QByteArray excerpt;
    if (!simpleReaderExcerpt(original, diagnostics, encoding, prolog, excerpt)) {
        read.error = QStringLiteral("a start tag does not end in '>'");
        return read;
    }
    QString error;
    if (!readSimpleReaderValues(excerpt, excerptElements, selection, read.values, &error))
        read.error = QStringLiteral("the simple reader cannot read the document: %1").arg(error);
    return read;
}

// Whether the check finds anything in the excerpt of fixed tags, all of whose elements count.
QString breaksLeftIn(const QByteArray &excerpt, const ReadingSelection &selection)
{
    ReadingSelection everyElement = selection;
    everyElement.allElements = true;
    qint64 left = 0;
    const BreakSearch search = findLiteralBreaks(excerpt, everyElement, { false, false },
                                                 [&left](const Diagnostic &) { ++left; });
    if (search.failed)
        return QStringLiteral("the fixed start tags do not parse: %1").arg(search.error.message());
    if (left > 0)
        return QStringLiteral("the check still finds literal breaks in the fixed document");
    return QString();
}

// Each fixed attribute reads in the fixed excerpt as the simple reader read it in the original.
QString compareValues(const QVector<Diagnostic> &diagnostics, const ExcerptValues &before,
                      const ExcerptValues &after)
{
    qint64 excerptIndex = 0;
    const Diagnostic *previous = nullptr;
    for (const Diagnostic &found : diagnostics) {
        if (!previous || previous->contextOffset != found.contextOffset)
            ++excerptIndex;
        else if (previous->attributeName == found.attributeName)
            continue;
        previous = &found;
        const ReadAttributeValue *original =
                findValue(before.values, excerptIndex, found.attributeName);
        const ReadAttributeValue *fixed =
                findValue(after.values, excerptIndex, found.attributeName);
        if (!original || !fixed || !readsAsWritten(original->value, fixed->value)) {
            return QStringLiteral("attribute %1 of element %2 would not read as written "
                                  "once fixed")
                    .arg(found.attributeName, found.elementName);
        }
    }
    return QString();
}

} // namespace

QString verifyFix(const QByteArray &original, const QByteArray &fixed,
                  const QVector<Diagnostic> &diagnostics, const DocumentEncoding &encoding,
                  const ReadingSelection &selection)
{
    const qint64 prolog = prologLength(original, encoding);
    if (prolog < 0)
        return QStringLiteral("the document's first start tag cannot be found in its bytes");
    std::vector<TagRange> fixedTags;
    const QString difference = compareOutsideEdits(original, fixed, diagnostics, prolog, fixedTags);
    if (!difference.isEmpty())
        return difference;

    // In the excerpts, the fixed elements are 1, 2... in order.
    std::vector<qint64> excerptElements(fixedTags.size());
    std::iota(excerptElements.begin(), excerptElements.end(), 1);
    // What the simple reader reads depends on the original alone: it is read on a thread of
    // its own meanwhile. Leaving early waits for it.
    std::future<ExcerptValues> simple =
            std::async(std::launch::async | std::launch::deferred, readOriginalValues,
                       std::cref(original), std::cref(diagnostics), std::cref(encoding), prolog,
                       std::cref(excerptElements), std::cref(selection));

    QByteArray excerpt;
    if (!fixedExcerpt(fixed, encoding, prolog, fixedTags, excerpt))
        return QStringLiteral("a fixed start tag does not end in '>'");
    const ExcerptValues after = readStreamValues(excerpt, selection);
    if (!after.error.isEmpty())
        return QStringLiteral("the fixed start tags do not parse: %1").arg(after.error);
    // Each tag must come out as one element: none may take in another, or the excerpt's end.
    if (after.elementCount != qint64(fixedTags.size()) + 1)
        return QStringLiteral("the fixed start tags do not read as one element each");
    const QString left = breaksLeftIn(excerpt, selection);
    if (!left.isEmpty())
        return left;

    const ExcerptValues before = simple.get();
    if (!before.error.isEmpty())
        return before.error;
    return compareValues(diagnostics, before, after);
}
