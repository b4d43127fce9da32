#include "lsp/hoverexcerpt.h"

#include "lsp/starttags.h"
#include "text/closeoutsideliterals.h"

#include <vector>

namespace XmlLineBreaks {

namespace {

// Tags between two looks at the cancellation flag: a few microseconds of work.
constexpr int tagsPerCancellationCheck = 4096;

struct OpenTag
{
    qint64 start = 0;
    qint64 end = 0;
};

class MarkupScanner
{
public:
    explicit MarkupScanner(const QString &text) : m_text(text) { }

    // Just after the '>' of the start or end tag at "<": quoted values may hold '>'. -1 where
    // the text ends first.
    qint64 tagEnd(qint64 at) const { return closeAfter(at + 1, PassOver::Literals); }

    // Just after what starts with "<!" or "<?" at "at"; -1 where the text ends first.
    qint64 declarationEnd(qint64 at) const
    {
        if (startsWith(at, "<!--"))
            return after(at + 4, "-->");
        if (startsWith(at, "<![CDATA["))
            return after(at + 9, "]]>");
        if (startsWith(at, "<?"))
            return after(at + 2, "?>");
        // The document type declaration, up to its first '>' outside a literal, a comment or an
        // instruction: an internal subset's declarations after it are passed as declarations of
        // their own, and its closing "]>" as text.
        return closeAfter(at + 2, PassOver::LiteralsCommentsAndInstructions);
    }

private:
    // Just after the first '>' from "from" outside what passOver names; -1 where the text ends
    // first.
    qint64 closeAfter(qint64 from, PassOver passOver) const
    {
        const qint64 close = closeOutsideLiterals(m_text, from, passOver);
        return close < m_text.size() ? close + 1 : -1;
    }

    bool startsWith(qint64 at, const char *literal) const
    {
        return QStringView(m_text).mid(int(at)).startsWith(QLatin1String(literal));
    }

    qint64 after(qint64 from, const char *literal) const
    {
        const int found = m_text.indexOf(QLatin1String(literal), int(from));
        return found < 0 ? -1 : found + int(qstrlen(literal));
    }

    const QString &m_text;
};

QString nameOf(const QString &text, const OpenTag &tag)
{
    qint64 end = tag.start + 1;
    while (end < tag.end) {
        const QChar c = text.at(int(end));
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('>'))
            break;
        ++end;
    }
    return text.mid(int(tag.start + 1), int(end - tag.start - 1));
}

QString excerptOf(const QString &text, qint64 rootStart, const std::vector<OpenTag> &ancestors,
                  const OpenTag &tag)
{
    QString excerpt = text.left(int(rootStart));
    for (const OpenTag &ancestor : ancestors)
        excerpt += text.mid(int(ancestor.start), int(ancestor.end - ancestor.start));
    excerpt += text.mid(int(tag.start), int(tag.end - tag.start));
    if (text.at(int(tag.end - 2)) != QLatin1Char('/'))
        excerpt += QLatin1String("</") + nameOf(text, tag) + QLatin1Char('>');
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor)
        excerpt += QLatin1String("</") + nameOf(text, *ancestor) + QLatin1Char('>');
    return excerpt;
}

} // namespace

HoverExcerpt hoverExcerpt(const QString &text, qint64 offset, const std::atomic<bool> &cancelled)
{
    HoverExcerpt excerpt;
    const MarkupScanner scanner(text);
    std::vector<OpenTag> open;
    qint64 rootStart = -1;
    qint64 elementIndex = 0;
    int untilCheck = tagsPerCancellationCheck;
    for (qint64 at = 0;;) {
        if (--untilCheck == 0) {
            untilCheck = tagsPerCancellationCheck;
            if (cancelled.load(std::memory_order_relaxed)) {
                excerpt.cancelled = true;
                return excerpt;
            }
        }
        const qint64 tagStart = text.indexOf(QLatin1Char('<'), int(at));
        if (tagStart < 0 || tagStart > offset || tagStart + 1 >= text.size())
            return excerpt; // in text, or past the end
        const QChar next = text.at(int(tagStart + 1));
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            at = scanner.declarationEnd(tagStart);
            if (at < 0 || at > offset)
                return excerpt; // inside one
            continue;
        }
        const qint64 tagEnd = scanner.tagEnd(tagStart);
        if (tagEnd < 0)
            return excerpt;
        if (next == QLatin1Char('/')) {
            if (!open.empty())
                open.pop_back();
            at = tagEnd;
            continue;
        }
        if (rootStart < 0)
            rootStart = tagStart;
        if (offset < tagEnd) {
            // The hovered tag: its attribute, read as the tag index reads one.
            StartTagIndex index;
            index.tags.push_back({ tagStart, tagEnd, elementIndex });
            const AttributeAtOffset attribute = attributeAt(index, text, offset);
            if (!attribute.found)
                return excerpt;
            excerpt.found = true;
            excerpt.elementIndex = elementIndex;
            excerpt.excerptIndex = qint64(open.size());
            excerpt.elementName = attribute.elementName;
            excerpt.attributeName = attribute.attributeName;
            excerpt.tagStart = tagStart;
            excerpt.start = attribute.start;
            excerpt.end = attribute.end;
            excerpt.text = excerptOf(text, rootStart, open, { tagStart, tagEnd });
            return excerpt;
        }
        if (text.at(int(tagEnd - 2)) != QLatin1Char('/'))
            open.push_back({ tagStart, tagEnd });
        ++elementIndex;
        at = tagEnd;
    }
}

} // namespace XmlLineBreaks
