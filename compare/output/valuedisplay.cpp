#include "output/valuedisplay.h"

#include "core/showntext.h"
#include "text/displaywidth.h"

#include <QVector>

namespace XmlLineBreaks {

namespace {

// Columns of context kept on either side of the focus when a value must be cut.
constexpr int focusContext = 3;

// In a value, what shows nothing is escaped too: it may be all that two readings differ in.
bool isEscapedInValue(const QString &value, int at)
{
    return isEscapedAt(value, at) || isInvisibleAt(value, at);
}

// An escape, or a grapheme cluster as it is shown.
struct Piece
{
    int start = 0; // in the value
    int length = 0;
    int width = 0;
    bool escape = false;
};

// Printable ASCII but the backslash, and nothing that opens a workflow command (showntext.h):
// shown as it is, a column a character.
bool isPlain(const QString &value)
{
    for (int at = 0; at < value.size(); ++at) {
        const ushort u = value.at(at).unicode();
        if (u < 0x20 || u > 0x7E || u == '\\'
            || ((u == '[' || u == ':') && isEscapedInValue(value, at)))
            return false;
    }
    return true;
}

QVector<Piece> piecesOf(const QString &value)
{
    QVector<Piece> pieces;
    if (isBelowCombining(value)) {
        pieces.resize(value.size());
        for (int at = 0; at < value.size(); ++at) {
            const QChar c = value.at(at);
            const bool escape = isEscapedInValue(value, at);
            pieces[at] = { at, 1,
                           escape                           ? escapeWidth(c)
                                   : c == QLatin1Char('\\') ? 2
                                                            : 1,
                           escape };
        }
        return pieces;
    }
    pieces.reserve(value.size());
    for (const Grapheme &cluster : graphemes(value)) {
        // Control characters are clusters of their own (CR LF one of two): each is escaped.
        if (isEscapedInValue(value, cluster.start)) {
            for (int at = cluster.start; at < cluster.start + cluster.length; ++at)
                pieces.append({ at, 1, escapeWidth(value.at(at)), true });
            continue;
        }
        int width = cluster.width;
        for (int at = cluster.start; at < cluster.start + cluster.length; ++at)
            width += value.at(at) == QLatin1Char('\\') ? 1 : 0;
        pieces.append({ cluster.start, cluster.length, width, false });
    }
    return pieces;
}

void appendPiece(const QString &value, const Piece &piece, QString &text)
{
    if (piece.escape) {
        text += escapeOf(value.at(piece.start));
        return;
    }
    for (int at = piece.start; at < piece.start + piece.length; ++at) {
        if (value.at(at) == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        text += value.at(at);
    }
}

// The piece that holds the value's code unit at focus; the count of pieces for the end.
int pieceAt(const QVector<Piece> &pieces, int focus)
{
    for (int i = 0; i < pieces.size(); ++i) {
        if (focus < pieces.at(i).start + pieces.at(i).length)
            return i;
    }
    return int(pieces.size());
}

// The pieces [first, last) of the value, in at most maxWidth columns with the marks.
struct Window
{
    int first = 0;
    int last = 0;
    int width = 0; // of the pieces alone
};

int marksOf(const Window &window, int count)
{
    return (window.first > 0 ? 1 : 0) + (window.last < count ? 1 : 0);
}

Window windowAround(const QVector<Piece> &pieces, int focus, int maxWidth)
{
    const int count = int(pieces.size());
    Window window { focus, focus, 0 };
    if (focus < count) {
        // Some context before the focus, as much as fits beside it.
        const int lead = qMax(1, (maxWidth - 2) / 3);
        while (window.first > 0 && window.width + pieces.at(window.first - 1).width <= lead)
            window.width += pieces.at(--window.first).width;
        const int focusWidth = pieces.at(focus).width;
        while (window.first < focus
               && marksOf({ window.first, focus + 1, 0 }, count) + window.width + focusWidth
                       > maxWidth)
            window.width -= pieces.at(window.first++).width;
        while (window.last < count) {
            const Window wider { window.first, window.last + 1, 0 };
            if (marksOf(wider, count) + window.width + pieces.at(window.last).width > maxWidth)
                break;
            window.width += pieces.at(window.last++).width;
        }
    }
    if (window.last == count) {
        while (window.first > 0) {
            const Window wider { window.first - 1, window.last, 0 };
            if (marksOf(wider, count) + window.width + pieces.at(window.first - 1).width > maxWidth)
                break;
            window.width += pieces.at(--window.first).width;
        }
    }
    return window;
}

} // namespace

DisplayedValue displayValue(const QString &value, int maxWidth, int focus)
{
    DisplayedValue shown;
    if (isPlain(value) && value.size() <= maxWidth) {
        shown.text = value;
        shown.width = int(value.size());
        return shown;
    }
    const QVector<Piece> pieces = piecesOf(value);
    const int count = int(pieces.size());
    const int focusPiece = pieceAt(pieces, focus);
    const Window window = windowAround(pieces, focusPiece, maxWidth);
    const int marks = marksOf(window, count);
    shown.shortened = marks > 0;
    shown.showsFocus = focusPiece < count ? window.first <= focusPiece && focusPiece < window.last
                                          : window.last == count;
    if (window.width + marks > maxWidth || (marks > 0 && window.first == window.last)) {
        // Not even one piece fits beside the marks.
        shown.text = maxWidth > 0 ? QString(shortenedMark()) : QString();
        shown.width = int(shown.text.size());
        shown.shortened = true;
        shown.showsFocus = false;
        return shown;
    }
    if (window.first > 0)
        shown.text += shortenedMark();
    for (int i = window.first; i < window.last; ++i)
        appendPiece(value, pieces.at(i), shown.text);
    if (window.last < count)
        shown.text += shortenedMark();
    shown.width = window.width + marks;
    return shown;
}

int displayedWidth(const QString &value)
{
    if (isPlain(value))
        return int(value.size());
    if (isBelowCombining(value)) {
        int width = 0;
        for (int at = 0; at < value.size(); ++at) {
            const QChar c = value.at(at);
            width += isEscapedInValue(value, at) ? escapeWidth(c) : c == QLatin1Char('\\') ? 2 : 1;
        }
        return width;
    }
    int width = 0;
    for (const Piece &piece : piecesOf(value))
        width += piece.width;
    return width;
}

int focusedWidth(const QString &value, int focus)
{
    if (isPlain(value) && value.size() <= 2 * focusContext + 3)
        return int(value.size());
    const QVector<Piece> pieces = piecesOf(value);
    const int count = int(pieces.size());
    int first = pieceAt(pieces, focus);
    int last = qMin(first + 1, count);
    int width = first < count ? pieces.at(first).width : 0;
    for (int before = 0; first > 0 && before + pieces.at(first - 1).width <= focusContext;) {
        before += pieces.at(--first).width;
        width += pieces.at(first).width;
    }
    for (int after = 0; last < count && after + pieces.at(last).width <= focusContext;) {
        after += pieces.at(last).width;
        width += pieces.at(last++).width;
    }
    return width + (first > 0 ? 1 : 0) + (last < count ? 1 : 0);
}

QStringList wrappedValue(const QString &value, int width)
{
    QStringList lines { QString() };
    int lineWidth = 0;
    for (const Piece &piece : piecesOf(value)) {
        if (lineWidth > 0 && lineWidth + piece.width > width) {
            // Spaces at the end of a line would not be seen: they begin the next one.
            QString &last = lines.last();
            int spaces = 0;
            while (spaces < last.size() && last.at(last.size() - 1 - spaces) == QLatin1Char(' '))
                ++spaces;
            if (spaces == last.size() || spaces + piece.width > width)
                spaces = 0;
            const QString carried = last.right(spaces);
            last.chop(spaces);
            lines.append(carried);
            lineWidth = spaces;
        }
        appendPiece(value, piece, lines.last());
        lineWidth += piece.width;
    }
    return lines;
}

} // namespace XmlLineBreaks
