/*
 * Puts text on the terminal in a tone and breaks text into lines of a given width. Wrapping takes
 * the pieces between Unicode line break opportunities one by one and fills lines with them,
 * measuring in terminal columns rather than characters. Spaces at the end of a piece do not count
 * when deciding whether it fits, and are removed from line ends once the lines are complete.
 */
#include "output/textlines.h"

#include "text/displaywidth.h"

#include <QTextBoundaryFinder>
#include <QTextStream>

namespace XmlLineBreaks {

namespace {

const char *colourCode(Tone tone)
{
    switch (tone) {
    case Tone::Plain:
        return nullptr;
    case Tone::Dim:
        return "\x1b[2m";
    case Tone::Error:
        return "\x1b[31m";
    case Tone::Header:
        return "\x1b[1m";
    }
    return nullptr;
}

// Adds a word (with the spaces after it) to the lines, on a new line where it does not fit.
class LineFiller
{
public:
    LineFiller(int width, int indent)
        : m_width(qMax(1, width)), m_indent(qBound(0, indent, width - 1))
    {
    }

    // At width 10, "hello " takes 6 columns. A following "abcd " still fits, as its 4 letters
    // reach 10 and its space is chopped later, while "world" would reach 11 and starts a new line.
    // A line with nothing after its indent is not left, which would only add a blank one.
    void add(const QString &word)
    {
        const QString trimmed = trimmedEnd(word);
        const int width = displayWidth(trimmed);
        if (m_lineWidth > startWidth() && m_lineWidth + width > m_width)
            newLine();
        if (startWidth() + width > m_width) {
            addBroken(word);
            return;
        }
        m_lines.last() += word;
        m_lineWidth += width + int(word.size() - trimmed.size());
    }

    QStringList lines()
    {
        for (QString &line : m_lines) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        }
        return m_lines;
    }

private:
    static QString trimmedEnd(QString word)
    {
        while (word.endsWith(QLatin1Char(' ')))
            word.chop(1);
        return word;
    }

    int startWidth() const { return m_lines.size() > 1 ? m_indent : 0; }

    void newLine()
    {
        m_lines.append(QString(m_indent, QLatin1Char(' ')));
        m_lineWidth = m_indent;
    }

    // A word wider than a line, cut between its grapheme clusters.
    void addBroken(const QString &word)
    {
        for (const Grapheme &cluster : graphemes(word)) {
            if (m_lineWidth > startWidth() && m_lineWidth + cluster.width > m_width) {
                // A space that would begin the next line is dropped.
                if (word.at(cluster.start) == QLatin1Char(' '))
                    continue;
                newLine();
            }
            m_lines.last() += word.mid(cluster.start, cluster.length);
            m_lineWidth += cluster.width;
        }
    }

    int m_width;
    int m_indent;
    // Starts with one empty line, so last() is valid from the first word on and empty text gives
    // one empty line.
    QStringList m_lines { QString() };
    int m_lineWidth = 0;
};

} // namespace

void writeToned(QTextStream &out, const QString &text, Tone tone, bool color)
{
    const char *code = color ? colourCode(tone) : nullptr;
    if (code && !text.isEmpty())
        out << code << text << "\x1b[0m";
    else
        out << text;
}

QStringList wrappedText(const QString &text, int width, int indent)
{
    LineFiller filler(width, indent);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        filler.add(text.mid(start, end - start));
        start = end;
    }
    return filler.lines();
}

} // namespace XmlLineBreaks
