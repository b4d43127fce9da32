#include "lint/sourceexcerpt.h"

#include "core/showntext.h"
#include "text/displaywidth.h"

#include <cstring>
#include <vector>

namespace XmlLineBreaks {

namespace {

constexpr int tabStop = 8;

// A column's worth of the line: a cluster of it, or what stands for one of its units (a tab's
// spaces, an escape), made only when the piece is written: most pieces are never shown apart.
struct Piece
{
    enum Kind : int { Own, Spaces, Escape };
    int start = 0;
    int length = 0;
    int width = 0;
    Kind kind = Own;
};

const QChar cutMark(0x2026);

// Whether every unit is printable ASCII or a tab: each is then a cluster of one column of its
// own (a tab aside), which the line's clusters need not be looked for to tell.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || u >= 0x7F)
            return false;
    }
    return true;
}

// Appends the pieces of one cluster at start, starting at column.
void appendCluster(const QString &text, int start, int length, int width, int &column,
                   std::vector<Piece> &pieces)
{
    const QChar first = text.at(start);
    if (first == QLatin1Char('\t')) {
        const int spaces = tabStop - column % tabStop;
        pieces.push_back({ start, 1, spaces, Piece::Spaces });
        column += spaces;
        return;
    }
    // A leading "::" is no command behind the line's gutter: only controls and "##[".
    if (first != QLatin1Char(':') && isEscapedAt(text, start)) {
        for (int at = start; at < start + length; ++at) {
            pieces.push_back({ at, 1, escapeWidth(text.at(at)), Piece::Escape });
            column += pieces.back().width;
        }
        return;
    }
    pieces.push_back({ start, length, width, Piece::Own });
    column += width;
}

// The line's pieces, the place's among them at caret (the count of pieces for the end), in
// the thread's array of the line before: a line is shown for every finding.
const std::vector<Piece> &piecesOf(const QString &text, int placeIndex, int &caret)
{
    thread_local std::vector<Piece> pieces;
    pieces.clear();
    // A piece for each unit at most: an escape stands for one unit.
    pieces.reserve(size_t(text.size()));
    caret = -1;
    int column = 0;
    if (isPlainAscii(text)) {
        for (int i = 0; i < text.size(); ++i) {
            if (caret < 0 && i >= placeIndex)
                caret = int(pieces.size());
            appendCluster(text, i, 1, 1, column, pieces);
        }
    } else {
        for (const Grapheme &cluster : graphemes(text)) {
            if (caret < 0 && cluster.start >= placeIndex)
                caret = int(pieces.size());
            appendCluster(text, cluster.start, cluster.length, cluster.width, column, pieces);
        }
    }
    if (caret < 0)
        caret = int(pieces.size());
    return pieces;
}

// Whether every unit is a piece of one column of the line's own text: printable ASCII other
// than "[" (no tab, nothing escaped; "::" is never escaped here, see above), or a character
// that is a cluster of its own, not escaped, one column wide (grüße, naïve, €).
bool isOneColumnEach(const QString &text)
{
    for (int at = 0; at < text.size(); ++at) {
        const ushort u = text.at(at).unicode();
        if (u >= 0x20 && u < 0x7F) {
            if (u == '[')
                return false;
            continue;
        }
        if (u < 0xA0 || !standsAlone(u) || isHiddenAt(text, at)
            || (!isBelowCombining(u) && codePointWidth(u) != 1))
            return false;
    }
    return true;
}

// The columns of bytes that are each a piece of one column, as isOneColumnEach() takes them:
// printable ASCII but "[", and in UTF-8 a whole character that stands alone, takes one column
// and is not escaped (of those, the soft hyphen alone is escaped: tst_sourceexcerpt checks it);
// -1 for any other bytes.
qint64 columnsOfBytes(const char *bytes, qint64 size, bool utf8)
{
    qint64 columns = 0;
    for (qint64 at = 0; at < size; ++columns) {
        // Eight bytes at a time while they are printable ASCII but "[": a byte below 0x20, above
        // 0x7E or equal to "[" sets the high bit of its own byte in one of the three words.
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = ones * 0x80;
        while (size - at >= 8) {
            quint64 word;
            std::memcpy(&word, bytes + at, sizeof word);
            const quint64 below = (word - ones * 0x20) & ~word;
            const quint64 above = (word + ones * (0x7F - 0x7E)) | word;
            const quint64 bracket = word ^ (ones * '[');
            if (((below | above | ((bracket - ones) & ~bracket)) & highs) != 0)
                break;
            at += 8;
            columns += 8;
        }
        if (at == size)
            break;
        const uchar lead = uchar(bytes[at]);
        if (lead >= 0x20 && lead < 0x7F) {
            if (lead == '[')
                return -1;
            ++at;
            continue;
        }
        // Two or three bytes: the Basic Multilingual Plane, where every such character is.
        if (!utf8 || lead < 0xC2 || lead > 0xEF)
            return -1;
        const int length = lead < 0xE0 ? 2 : 3;
        if (size - at < length)
            return -1;
        uint unit = lead & (length == 2 ? 0x1F : 0x0F);
        for (int i = 1; i < length; ++i) {
            const uchar next = uchar(bytes[at + i]);
            if ((next & 0xC0) != 0x80)
                return -1;
            unit = unit << 6 | (next & 0x3F);
        }
        // An overlong form or a surrogate is no character.
        if ((length == 3 && unit < 0x800) || (unit >= 0xD800 && unit <= 0xDFFF))
            return -1;
        if (unit < 0xA0 || unit == 0xAD || !standsAlone(char16_t(unit))
            || (!isBelowCombining(char16_t(unit)) && codePointWidth(unit) != 1))
            return -1;
        at += length;
    }
    return columns;
}

// Whether a line of size columns, one a character, fits as it is: with its cut marks, and the
// column of a caret after its end.
bool fitsAsIs(qint64 size, bool cutBefore, bool cutAfter, bool caretAtEnd, int width)
{
    const int available = qMax(width, 20);
    return size + (cutBefore ? 1 : 0) + (cutAfter ? 1 : 0) + (caretAtEnd ? 1 : 0) <= available;
}

} // namespace

int caretColumnAsIs(const BytesAround &line, int width)
{
    const qint64 before = columnsOfBytes(line.before, line.beforeSize, line.utf8);
    const qint64 after = before < 0
            ? -1
            : columnsOfBytes(line.before + line.beforeSize, line.afterSize, line.utf8);
    if (after < 0
        || !fitsAsIs(before + after, line.cutBefore, line.cutAfter, line.afterSize == 0, width))
        return -1;
    return int(before) + (line.cutBefore ? 1 : 0);
}

ShownLine shownLine(const LineAround &line, int width)
{
    int caret = 0;
    const QString text = line.before + line.after;
    const int available = qMax(width, 20);
    // Most lines: one column a character, and fitting; shown as they are, without pieces.
    const int marksAround = (line.cutBefore ? 1 : 0) + (line.cutAfter ? 1 : 0);
    if (fitsAsIs(text.size(), line.cutBefore, line.cutAfter, line.after.isEmpty(), width)
        && isOneColumnEach(text)) {
        ShownLine shown;
        if (marksAround == 0) {
            shown.text = text;
        } else {
            shown.text.reserve(text.size() + marksAround);
            if (line.cutBefore)
                shown.text += cutMark;
            shown.text += text;
            if (line.cutAfter)
                shown.text += cutMark;
        }
        shown.caretColumn = int(line.before.size()) + (line.cutBefore ? 1 : 0);
        return shown;
    }
    const std::vector<Piece> &pieces = piecesOf(text, int(line.before.size()), caret);
    const int count = int(pieces.size());
    int total = 0;
    for (const Piece &piece : pieces)
        total += piece.width;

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
    shown.text.reserve(text.size() + 2);
    if (first > 0 || line.cutBefore) {
        shown.text += cutMark;
        shown.caretColumn = 1;
    }
    // Neighbouring pieces of the line's own text are appended as one.
    int ownStart = 0;
    int ownEnd = 0;
    const auto appendOwn = [&]() {
        shown.text.append(text.constData() + ownStart, ownEnd - ownStart);
        ownStart = ownEnd = 0;
    };
    for (int i = first; i < last; ++i) {
        if (i < caret)
            shown.caretColumn += pieces.at(i).width;
        const Piece &piece = pieces.at(i);
        if (piece.kind == Piece::Own) {
            if (ownEnd == ownStart || ownEnd != piece.start) {
                appendOwn();
                ownStart = piece.start;
            }
            ownEnd = piece.start + piece.length;
            continue;
        }
        appendOwn();
        switch (piece.kind) {
        case Piece::Own:
            break;
        case Piece::Spaces:
            for (int space = 0; space < piece.width; ++space)
                shown.text += QLatin1Char(' ');
            break;
        case Piece::Escape:
            shown.text += escapeOf(text.at(piece.start));
            break;
        }
    }
    appendOwn();
    if (last < count || line.cutAfter)
        shown.text += cutMark;
    return shown;
}

} // namespace XmlLineBreaks
