#include "src/textvaluerewrite.h"

#include <QHash>
#include <QStringMatcher>
#include <QStringView>

#include <cstring>
#include <limits>
#include <vector>

// Why this works without one search per match:
// - An occurrence of a matched text can only start at a "TEXT=" and a quote (an anchor), and
//   then runs to the next quote; so each anchor has one candidate text, its segment.
// - Rewriting only puts "&#xA;" in place of line feeds. That creates and destroys no anchor
//   and no quote, so the segments stay where they are.
// - Two segments overlap at most in "TEXT=" and a quote, which hold no line feed: each line
//   feed belongs to one segment at most, and a segment is either rewritten or left as it was.
// - A rewritten segment holds no line feed, so it is no longer an occurrence of anything
//   that a rewrite changes; matched texts without a line feed change nothing.
// What is left is bookkeeping: for each match, the not yet rewritten segments with the
// same text, taken left to right and skipping one that overlaps the occurrence before it,
// exactly as one QString::replace() call takes them.

namespace {

struct Segment
{
    qsizetype begin; // at "TEXT="
    qsizetype end; // one past the closing quote
    bool isMatch; // the global match lands here
    bool rewritten;
};

inline bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The segments whose value holds a line feed; the others can never change the text.
std::vector<Segment> findSegmentsWithLineFeeds(const QString &content)
{
    static const QStringMatcher anchorMatcher(QStringLiteral("TEXT="));
    constexpr qsizetype anchorLength = 5;
    const QChar *text = content.constData();
    const qsizetype size = content.size();

    // Each such segment holds a line feed and at least seven other characters. Reserving for
    // as many as there can be saves regrowing, but may allocate far more than is used; that
    // excess stays out of resident memory only where the allocator maps a large block afresh
    // and the kernel backs just the pages written, as glibc does beyond its mmap threshold.
    std::vector<Segment> segments;
    segments.reserve(size_t(qMin(qsizetype(content.count(QLatin1Char('\n'))), size / 8)));
    qsizetype nextMatchFrom = 0;
    // "TEXT=" cannot overlap itself, so the search may go on past a whole anchor.
    for (qsizetype at = anchorMatcher.indexIn(QStringView(content), 0); at != -1;
         at = anchorMatcher.indexIn(QStringView(content), at + anchorLength)) {
        const qsizetype openingQuote = at + anchorLength;
        if (openingQuote >= size || !isQuote(text[openingQuote]))
            continue;
        qsizetype closingQuote = openingQuote + 1;
        bool hasLineFeed = false;
        for (; closingQuote < size && !isQuote(text[closingQuote]); ++closingQuote)
            hasLineFeed = hasLineFeed || text[closingQuote] == QLatin1Char('\n');
        // Without a closing quote there is no match here, nor anywhere later, since a later
        // anchor's opening quote would have closed this one.
        if (closingQuote == size)
            break;
        const bool isMatch = at >= nextMatchFrom;
        if (isMatch)
            nextMatchFrom = closingQuote + 1;
        if (hasLineFeed)
            segments.push_back({ at, closingQuote + 1, isMatch, false });
    }
    return segments;
}

QStringView textOf(const QString &content, const Segment &segment)
{
    return QStringView(content.constData() + segment.begin, segment.end - segment.begin);
}

// Links each segment to the next one with the same text (-1 for none) and gives, for each,
// the first one with its text. An open-addressing table of segment numbers keeps this to a
// few bytes per segment, whatever their number.
void linkEqualSegments(const QString &content, const std::vector<Segment> &segments,
                       std::vector<int> &firstWithText, std::vector<int> &nextWithText)
{
    const int count = int(segments.size());
    size_t capacity = 16;
    while (capacity < 2 * size_t(count))
        capacity *= 2;
    std::vector<int> table(capacity, -1);
    std::vector<int> lastWithText(count);
    firstWithText.assign(count, -1);
    nextWithText.assign(count, -1);
    for (int i = 0; i < count; ++i) {
        const QStringView text = textOf(content, segments[i]);
        size_t slot = qHash(text) & (capacity - 1);
        while (table[slot] != -1 && textOf(content, segments[table[slot]]) != text)
            slot = (slot + 1) & (capacity - 1);
        if (table[slot] == -1) {
            table[slot] = i;
            firstWithText[i] = i;
        } else {
            const int first = table[slot];
            firstWithText[i] = first;
            nextWithText[lastWithText[first]] = i;
        }
        lastWithText[firstWithText[i]] = i;
    }
}

void markRewrittenSegments(const QString &content, std::vector<Segment> &segments)
{
    // Segments with equal text are occurrences of each other. For each text, a list in
    // document order holds those not yet rewritten; pendingHead, at the number of the text's
    // first segment, heads it.
    std::vector<int> firstWithText;
    std::vector<int> nextWithText;
    linkEqualSegments(content, segments, firstWithText, nextWithText);
    std::vector<int> pendingHead = firstWithText;
    const int count = int(segments.size());

    // One QString::replace() per match: every pending occurrence, left to right, skipping
    // one that starts inside the occurrence just rewritten. A pass rewrites at least half of
    // what is pending, so all passes together stay linear.
    for (int i = 0; i < count; ++i) {
        if (!segments[i].isMatch)
            continue;
        int *link = &pendingHead[firstWithText[i]];
        qsizetype lastEnd = -1;
        while (*link != -1) {
            Segment &occurrence = segments[*link];
            if (occurrence.begin >= lastEnd) {
                occurrence.rewritten = true;
                lastEnd = occurrence.end;
                *link = nextWithText[*link];
            } else {
                link = &nextWithText[*link];
            }
        }
    }
}

} // namespace

QString rewriteTextValueLineFeeds(QString content)
{
    std::vector<Segment> segments = findSegmentsWithLineFeeds(content);
    if (segments.empty())
        return content;
    markRewrittenSegments(content, segments);

    static const QLatin1String lineFeedReference("&#xA;");
    constexpr qsizetype growth = 4; // "&#xA;" in place of one line feed
    qsizetype rewrittenLineFeeds = 0;
    for (const Segment &segment : segments) {
        if (segment.rewritten)
            rewrittenLineFeeds += textOf(content, segment).count(QLatin1Char('\n'));
    }
    if (rewrittenLineFeeds == 0)
        return content;

    // Grow the text where it is and move its pieces back to their places from the end, so
    // that a large document never stands in memory twice.
    qsizetype readEnd = content.size();
    const qsizetype rewrittenSize = readEnd + rewrittenLineFeeds * growth;
    // Qt 5 sizes a string with an int: a larger size would wrap, not fail.
    if (rewrittenSize > std::numeric_limits<int>::max() && QT_VERSION < QT_VERSION_CHECK(6, 0, 0))
        qBadAlloc();
    content.resize(rewrittenSize);
    QChar *text = content.data();
    qsizetype writeEnd = content.size();
    for (auto segment = segments.crbegin(); segment != segments.crend(); ++segment) {
        if (!segment->rewritten)
            continue;
        for (qsizetype at = segment->end - 1; at >= segment->begin; --at) {
            if (text[at] != QLatin1Char('\n'))
                continue;
            const qsizetype tail = readEnd - (at + 1);
            writeEnd -= tail;
            std::memmove(text + writeEnd, text + at + 1, size_t(tail) * sizeof(QChar));
            writeEnd -= lineFeedReference.size();
            for (qsizetype i = 0; i < lineFeedReference.size(); ++i)
                text[writeEnd + i] = QLatin1Char(lineFeedReference[i]);
            readEnd = at;
        }
    }
    Q_ASSERT(writeEnd == readEnd);
    return content;
}
