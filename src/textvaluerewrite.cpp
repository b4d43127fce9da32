#include "textvaluerewrite.h"

#include <QHash>
#include <QStringMatcher>
#include <QStringView>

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
    qsizetype lineFeeds;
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

    std::vector<Segment> segments;
    qsizetype nextMatchFrom = 0;
    // "TEXT=" cannot overlap itself, so the search may go on past a whole anchor.
    for (qsizetype at = anchorMatcher.indexIn(QStringView(content), 0); at != -1;
         at = anchorMatcher.indexIn(QStringView(content), at + anchorLength)) {
        const qsizetype openingQuote = at + anchorLength;
        if (openingQuote >= size || !isQuote(text[openingQuote]))
            continue;
        qsizetype closingQuote = openingQuote + 1;
        qsizetype lineFeeds = 0;
        for (; closingQuote < size && !isQuote(text[closingQuote]); ++closingQuote)
            lineFeeds += text[closingQuote] == QLatin1Char('\n');
        // Without a closing quote there is no match here, nor anywhere later, since a later
        // anchor's opening quote would have closed this one.
        if (closingQuote == size)
            break;
        const bool isMatch = at >= nextMatchFrom;
        if (isMatch)
            nextMatchFrom = closingQuote + 1;
        if (lineFeeds)
            segments.push_back({ at, closingQuote + 1, lineFeeds, isMatch, false });
    }
    return segments;
}

void markRewrittenSegments(const QString &content, std::vector<Segment> &segments)
{
    // Segments with equal text are occurrences of each other. Each group of them is a list,
    // in document order, of those not yet rewritten.
    const int count = int(segments.size());
    QHash<QStringView, int> groupOfText;
    groupOfText.reserve(count);
    std::vector<int> groupOfSegment(count);
    std::vector<int> nextInGroup(count, -1);
    std::vector<int> firstInGroup;
    std::vector<int> lastInGroup;
    for (int i = 0; i < count; ++i) {
        const QStringView segmentText(content.constData() + segments[i].begin,
                                      segments[i].end - segments[i].begin);
        const auto found = groupOfText.constFind(segmentText);
        if (found == groupOfText.cend()) {
            groupOfSegment[i] = int(firstInGroup.size());
            groupOfText.insert(segmentText, groupOfSegment[i]);
            firstInGroup.push_back(i);
            lastInGroup.push_back(i);
        } else {
            groupOfSegment[i] = *found;
            nextInGroup[lastInGroup[*found]] = i;
            lastInGroup[*found] = i;
        }
    }

    // One QString::replace() per match: every pending occurrence, left to right, skipping
    // one that starts inside the occurrence just rewritten. A pass rewrites at least half of
    // what is pending, so all passes together stay linear.
    for (int i = 0; i < count; ++i) {
        if (!segments[i].isMatch)
            continue;
        int *link = &firstInGroup[groupOfSegment[i]];
        qsizetype lastEnd = -1;
        while (*link != -1) {
            Segment &occurrence = segments[*link];
            if (occurrence.begin >= lastEnd) {
                occurrence.rewritten = true;
                lastEnd = occurrence.end;
                *link = nextInGroup[*link];
            } else {
                link = &nextInGroup[*link];
            }
        }
    }
}

} // namespace

QString rewriteTextValueLineFeeds(const QString &content)
{
    std::vector<Segment> segments = findSegmentsWithLineFeeds(content);
    if (segments.empty())
        return content;
    markRewrittenSegments(content, segments);

    static const QLatin1String lineFeedReference("&#xA;");
    qsizetype rewrittenLineFeeds = 0;
    for (const Segment &segment : segments)
        rewrittenLineFeeds += segment.rewritten ? segment.lineFeeds : 0;
    if (rewrittenLineFeeds == 0)
        return content;

    const QChar *text = content.constData();
    QString result;
    result.reserve(content.size() + rewrittenLineFeeds * (lineFeedReference.size() - 1));
    qsizetype copiedUpTo = 0;
    for (const Segment &segment : segments) {
        if (!segment.rewritten)
            continue;
        for (qsizetype at = segment.begin; at < segment.end; ++at) {
            if (text[at] != QLatin1Char('\n'))
                continue;
            result.append(text + copiedUpTo, at - copiedUpTo);
            result.append(lineFeedReference);
            copiedUpTo = at + 1;
        }
    }
    result.append(text + copiedUpTo, content.size() - copiedUpTo);
    return result;
}
