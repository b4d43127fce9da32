/*
 * Finds the attribute under an offset by bisecting the sorted start tags for the last one that
 * begins at or before it, then lexing that single tag. The index supplies only tag positions;
 * names and value ranges are read from the text at each call, so both arguments must describe the
 * same text. An offset outside a tag, in its element name or between attributes leaves found
 * false.
 */
#include "lsp/starttags.h"

#include <algorithm>

namespace XmlLineBreaks {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
}

bool endsName(QChar c)
{
    return isSpace(c) || c == QLatin1Char('=') || c == QLatin1Char('/') || c == QLatin1Char('>');
}

// Reads a well-formed start tag's parts in place; the reader has proved its syntax.
class TagLexer
{
public:
    TagLexer(const QString &text, const StartTag &tag)
        : m_text(text), m_at(tag.start + 1), m_end(tag.end)
    {
    }

    QString name()
    {
        const qint64 start = m_at;
        while (m_at < m_end && !endsName(m_text.at(int(m_at))))
            ++m_at;
        m_nameStart = start;
        return m_text.mid(int(start), int(m_at - start));
    }

    void skipSpace()
    {
        while (m_at < m_end && isSpace(m_text.at(int(m_at))))
            ++m_at;
    }

    // False at the "/" or ">" that closes the tag, which ends the caller's loop. Those characters
    // inside a value are not met here, because skipValue() jumps from quote to quote.
    bool atAttribute()
    {
        skipSpace();
        return m_at < m_end && !endsName(m_text.at(int(m_at)));
    }

    // After an attribute's name: past its value's closing quote.
    void skipValue()
    {
        skipSpace();
        ++m_at; // '='
        skipSpace();
        const QChar quote = m_text.at(int(m_at));
        const int close = m_text.indexOf(quote, int(m_at + 1));
        m_at = close < 0 ? m_end : close + 1;
    }

    qint64 nameStart() const { return m_nameStart; }
    qint64 at() const { return m_at; }

private:
    const QString &m_text;
    qint64 m_at;
    qint64 m_end;
    qint64 m_nameStart = 0;
};

} // namespace

AttributeAtOffset attributeAt(const StartTagIndex &index, const QString &text, qint64 offset)
{
    AttributeAtOffset result;
    const auto after =
            std::upper_bound(index.tags.begin(), index.tags.end(), offset,
                             [](qint64 wanted, const StartTag &tag) { return wanted < tag.start; });
    if (after == index.tags.begin())
        return result;
    const StartTag &tag = *(after - 1);
    if (offset >= tag.end)
        return result;
    TagLexer lexer(text, tag);
    const QString elementName = lexer.name();
    while (lexer.atAttribute()) {
        const QString attributeName = lexer.name();
        const qint64 start = lexer.nameStart();
        lexer.skipValue();
        // With <a b="c"> at offset 0, the name starts at 3 and at() is 8 after the closing quote:
        // offsets 3 to 7 match, the ">" at 8 does not.
        if (offset >= start && offset < lexer.at()) {
            result.found = true;
            result.elementIndex = tag.elementIndex;
            result.elementName = elementName;
            result.attributeName = attributeName;
            result.start = start;
            result.end = lexer.at();
            return result;
        }
    }
    return result;
}

} // namespace XmlLineBreaks
