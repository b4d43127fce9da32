/*
 * Keeps a text together with a sorted table of its line starts, and converts between offsets and
 * line and character positions through it. Offsets are UTF-16 code units; UTF-8 columns are
 * counted by walking the line. setText() builds the table anew while replace() mends it around the
 * edit, and the lookups hold only while table and text agree.
 */
#include "lsp/textdocument.h"

#include "text/lineends.h"

#include <algorithm>

namespace XmlLineBreaks {

namespace {

// Whether a line starts at offset: after a line's end.
bool startsLine(const QString &text, qint64 offset)
{
    if (offset <= 0 || offset > text.size())
        return false;
    // The next character is passed too, since a CR ends a line by itself only when no LF follows.
    // After a final line break the text's size is itself a start: the last line is then empty.
    return endsLine(text.at(int(offset - 1)).unicode(),
                    offset < text.size() ? text.at(int(offset)).unicode() : 0);
}

// The line starts in [from, to], in order.
void appendLineStarts(const QString &text, qint64 from, qint64 to, QVector<quint32> &starts)
{
    for (qint64 offset = qMax<qint64>(from, 1); offset <= to; ++offset) {
        if (startsLine(text, offset))
            starts.push_back(quint32(offset));
    }
}

int utf8Units(const QString &text, qint64 at)
{
    const ushort unit = text.at(int(at)).unicode();
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    // A pair counts four bytes, all on its high half; a lone half is written as U+FFFD.
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size()
        && text.at(int(at + 1)).isLowSurrogate())
        return 4;
    if (QChar::isLowSurrogate(unit) && at > 0 && text.at(int(at - 1)).isHighSurrogate())
        return 0;
    return 3;
}

} // namespace

qint64 utf8Length(const QString &text, qint64 from, qint64 to)
{
    qint64 length = 0;
    for (qint64 at = from; at < to; ++at)
        length += utf8Units(text, at);
    return length;
}

TextDocument::TextDocument(const QString &text)
{
    setText(text);
}

qint64 TextDocument::lineEnd(qint64 line) const
{
    if (line + 1 >= lineCount())
        return m_text.size();
    // In "ab\r\ncd" the second line starts at 4, so end is first 3, the LF, and then steps back to
    // 2, before the CR.
    qint64 end = lineStart(line + 1) - 1;
    if (m_text.at(int(end)) == QLatin1Char('\n') && end > lineStart(line)
        && m_text.at(int(end - 1)) == QLatin1Char('\r'))
        --end;
    return end;
}

qint64 TextDocument::offsetAt(const TextPosition &position, PositionEncoding encoding) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= lineCount())
        return m_text.size();
    const qint64 start = lineStart(position.line);
    const qint64 end = lineEnd(position.line);
    const qint64 character = qMax<qint64>(position.character, 0);
    if (encoding == PositionEncoding::Utf16)
        return qMin(start + character, end);
    qint64 offset = start;
    for (qint64 counted = 0; offset < end;) {
        const int units = utf8Units(m_text, offset);
        // A character that falls inside a multi-byte sequence stops before it. A low half counts
        // 0, so the walk never rests between the halves of a pair: with one pair on the line,
        // character 3 gives its start and 4 the offset after both halves.
        if (counted + units > character)
            break;
        counted += units;
        ++offset;
    }
    return offset;
}

TextPosition TextDocument::positionAt(qint64 offset, PositionEncoding encoding) const
{
    offset = qBound<qint64>(0, offset, m_text.size());
    const auto after = std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), offset);
    TextPosition position;
    // The first start is 0 and the offset is not negative, so at least one start lies at or before
    // it and the line is never -1.
    position.line = qint64(after - m_lineStarts.cbegin()) - 1;
    const qint64 start = lineStart(position.line);
    position.character = encoding == PositionEncoding::Utf16 ? offset - start
                                                             : utf8Length(m_text, start, offset);
    return position;
}

qint64 TextDocument::advance(qint64 from, qint64 units, PositionEncoding encoding) const
{
    from = qBound<qint64>(0, from, m_text.size());
    if (encoding == PositionEncoding::Utf16)
        return qMin(from + qMax<qint64>(units, 0), qint64(m_text.size()));
    qint64 offset = from;
    for (qint64 counted = 0; offset < m_text.size();) {
        const int width = utf8Units(m_text, offset);
        // Zero or negative units stop before any character that has a width, as qMax() does for
        // UTF-16 above.
        if (counted + width > units)
            break;
        counted += width;
        ++offset;
    }
    return offset;
}

void TextDocument::setText(const QString &text)
{
    m_text = text;
    m_lineStarts.clear();
    // Put in by hand, because startsLine() refuses offset 0.
    m_lineStarts.push_back(0);
    appendLineStarts(m_text, 1, m_text.size(), m_lineStarts);
}

void TextDocument::replace(qint64 start, qint64 end, const QString &replacement)
{
    start = qBound<qint64>(0, start, m_text.size());
    end = qBound<qint64>(start, end, m_text.size());
    m_text.replace(int(start), int(end - start), replacement);
    // Only the starts in [start, start + inserted] can differ: each depends on the characters
    // just before and at it. Those before stay, those after move with the text.
    const qint64 delta = replacement.size() - (end - start);
    const auto begin = m_lineStarts.cbegin();
    // The search begins at 1 at the lowest, so the entry 0 survives an edit at the very start of
    // the text.
    const auto firstChanged = std::lower_bound(begin, m_lineStarts.cend(), qMax<qint64>(start, 1));
    // A start exactly at end is looked for again, not moved: the character before it was replaced.
    // Putting an LF after a lone CR, for example, removes the start that stood between them.
    const auto firstKept = std::upper_bound(firstChanged, m_lineStarts.cend(), end);
    // Copied out before resize() cuts these entries off. For "a\nb\nc" with starts 0, 2, 4,
    // replacing the first LF by CR LF keeps 0, finds 3 in the new text and moves 4 to 5.
    const QVector<quint32> tail = m_lineStarts.mid(int(firstKept - begin));
    m_lineStarts.resize(int(firstChanged - begin));
    appendLineStarts(m_text, start, start + replacement.size(), m_lineStarts);
    for (const qint64 old : tail) {
        if (old + delta > start + replacement.size())
            m_lineStarts.push_back(quint32(old + delta));
    }
}

} // namespace XmlLineBreaks
