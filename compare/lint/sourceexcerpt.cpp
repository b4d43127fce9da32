#include "lint/sourceexcerpt.h"

#include "core/showntext.h"
#include "text/displaywidth.h"

#include <QVector>

namespace XmlLineBreaks {

namespace {

constexpr int tabStop = 8;

struct Piece
{
    QString text;
    int width = 0;
};

const QChar cutMark(0x2026);

// The line's pieces, the place's among them at caret (the count of pieces for the end).
QVector<Piece> piecesOf(const QString &text, int placeIndex, int &caret)
{
    QVector<Piece> pieces;
    caret = -1;
    int column = 0;
    for (const Grapheme &cluster : graphemes(text)) {
        if (caret < 0 && cluster.start >= placeIndex)
            caret = int(pieces.size());
        const QChar first = text.at(cluster.start);
        if (first == QLatin1Char('\t')) {
            const int width = tabStop - column % tabStop;
            pieces.append({ QString(width, QLatin1Char(' ')), width });
            column += width;
            continue;
        }
        // A leading "::" is no command behind the line's gutter: only controls and "##[".
        if (first != QLatin1Char(':') && isEscapedAt(text, cluster.start)) {
            for (int at = cluster.start; at < cluster.start + cluster.length; ++at) {
                pieces.append({ escapeOf(text.at(at)), escapeWidth(text.at(at)) });
                column += pieces.constLast().width;
            }
            continue;
        }
        pieces.append({ text.mid(cluster.start, cluster.length), cluster.width });
        column += cluster.width;
    }
    if (caret < 0)
        caret = int(pieces.size());
    return pieces;
}

} // namespace

ShownLine shownLine(const LineAround &line, int width)
{
    int caret = 0;
    const QVector<Piece> pieces =
            piecesOf(line.before + line.after, int(line.before.size()), caret);
    const int count = int(pieces.size());
    int total = 0;
    for (const Piece &piece : pieces)
        total += piece.width;
    const int available = qMax(width, 20);

    int first = 0;
    int last = count;
    const auto marks = [&](int from, int to) {
        return (from > 0 || line.cutBefore ? 1 : 0) + (to < count || line.cutAfter ? 1 : 0);
    };
    // The caret after the line's end takes a column of its own.
    const int caretEnd = caret == count ? 1 : 0;
    if (total + marks(0, count) + caretEnd > available) {
        // Up to two thirds of the width before the place, then what follows, then more before
        // where the line ends sooner.
        const int lead = available * 2 / 3;
        int used = 0;
        first = caret;
        while (first > 0 && used + pieces.at(first - 1).width + 1 <= lead)
            used += pieces.at(--first).width;
        last = caret;
        while (last < count && used + pieces.at(last).width + marks(first, last + 1) <= available)
            used += pieces.at(last++).width;
        while (first > 0
               && used + pieces.at(first - 1).width + marks(first - 1, last) + caretEnd
                       <= available)
            used += pieces.at(--first).width;
    }

    ShownLine shown;
    if (first > 0 || line.cutBefore) {
        shown.text += cutMark;
        shown.caretColumn = 1;
    }
    for (int i = first; i < last; ++i) {
        if (i < caret)
            shown.caretColumn += pieces.at(i).width;
        shown.text += pieces.at(i).text;
    }
    if (last < count || line.cutAfter)
        shown.text += cutMark;
    return shown;
}

} // namespace XmlLineBreaks
