#include "lint/fixdiff.h"

#include "core/showntext.h"
#include "lint/documentprolog.h"

#include <QVector>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

constexpr int contextLines = 3;

// A place where the fix wrote a reference: the original's bytes [from, from + length) are the
// fixed document's [fixedFrom, fixedFrom + fixedLength).
struct Change
{
    qint64 from;
    qint64 length;
    qint64 fixedFrom;
    qint64 fixedLength;
};

bool isBreakOrTab(char byte)
{
    return byte == '\n' || byte == '\r' || byte == '\t';
}

// The changes, found by walking both documents: where they differ the original holds a break
// or a tab and the fixed one a reference ("&#" digits ";"), which never begins with the same
// byte. False where the two differ otherwise.
bool changesBetween(const QByteArray &original, const QByteArray &fixed, QVector<Change> &changes)
{
    const char *o = original.constData();
    const char *f = fixed.constData();
    const qint64 size = original.size();
    const qint64 fixedSize = fixed.size();
    qint64 i = 0;
    qint64 j = 0;
    while (i < size && j < fixedSize) {
        // Long runs alike: a search for the first difference a word at a time.
        const qint64 same =
                std::mismatch(o + i, o + std::min(size, i + (fixedSize - j)), f + j).first - o - i;
        i += same;
        j += same;
        if (i == size || j == fixedSize)
            break;
        if (!isBreakOrTab(o[i]) || f[j] != '&' || j + 1 >= fixedSize || f[j + 1] != '#')
            return false;
        const qint64 length = o[i] == '\r' && i + 1 < size && o[i + 1] == '\n' ? 2 : 1;
        qint64 end = j + 2;
        while (end < fixedSize && f[end] >= '0' && f[end] <= '9')
            ++end;
        if (end == j + 2 || end >= fixedSize || f[end] != ';')
            return false;
        changes.append({ i, length, j, end + 1 - j });
        i += length;
        j = end + 1;
    }
    return i == size && j == fixedSize && !changes.isEmpty();
}

// Where each line begins (lines end at a line feed), and one entry more: the size.
QVector<qint64> lineStarts(const QByteArray &bytes)
{
    QVector<qint64> starts { 0 };
    for (qint64 at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        starts.append(at + 1);
    if (starts.constLast() != bytes.size())
        starts.append(bytes.size());
    return starts;
}

// The line (from 0) that holds the byte at offset.
int lineOf(const QVector<qint64> &starts, qint64 offset)
{
    return int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

// Appends the lines [first, last) of bytes, each after mark; a last line without its line
// feed is followed by git's note of that.
void appendLines(const QByteArray &bytes, const QVector<qint64> &starts, int first, int last,
                 char mark, QByteArray &out)
{
    for (int line = first; line < last; ++line) {
        out += mark;
        const qint64 from = starts.at(line);
        const qint64 to = starts.at(line + 1);
        out.append(bytes.constData() + from, int(to - from));
        if (to == from || bytes.at(int(to - 1)) != '\n')
            out += "\n\\ No newline at end of file\n";
    }
}

// "1,3", or "1" for one line, or "0,0" for none, as a hunk header counts.
QByteArray hunkRange(int first, int count)
{
    if (count == 1)
        return QByteArray::number(first + 1);
    return QByteArray::number(count == 0 ? first : first + 1) + ',' + QByteArray::number(count);
}

} // namespace

QByteArray diffName(const QString &prefix, const QString &name)
{
    const QString path = prefix + name;
    bool quoted = false;
    QByteArray text;
    const auto appendOctal = [&](uchar unit) {
        text += '\\';
        text += char('0' + (unit >> 6));
        text += char('0' + ((unit >> 3) & 7));
        text += char('0' + (unit & 7));
        quoted = true;
    };
    for (int at = 0; at < path.size(); ++at) {
        // A character beyond the BMP whole: its UTF-8 is of both units.
        const int length = path.at(at).isHighSurrogate() && at + 1 < path.size()
                        && path.at(at + 1).isLowSurrogate()
                ? 2
                : 1;
        const QByteArray bytes = path.mid(at, length).toUtf8();
        // What a terminal or a CI runner would act on, and what would hide itself or reorder
        // the line (core/showntext.h), as its octal bytes, which git reads back as the name's.
        const bool escaped = isEscapedAt(path, at);
        at += length - 1;
        for (const char byte : bytes) {
            const uchar unit = uchar(byte);
            switch (byte) {
            case '"':
            case '\\':
                text += '\\';
                text += byte;
                quoted = true;
                continue;
            case '\a':
                text += "\\a";
                quoted = true;
                continue;
            case '\b':
                text += "\\b";
                quoted = true;
                continue;
            case '\t':
                text += "\\t";
                quoted = true;
                continue;
            case '\n':
                text += "\\n";
                quoted = true;
                continue;
            case '\v':
                text += "\\v";
                quoted = true;
                continue;
            case '\f':
                text += "\\f";
                quoted = true;
                continue;
            case '\r':
                text += "\\r";
                quoted = true;
                continue;
            default:
                break;
            }
            if (escaped || unit < 0x20 || unit == 0x7f) {
                appendOctal(unit);
                continue;
            }
            text += byte;
        }
    }
    return quoted ? '"' + text + '"' : text;
}

QString appendFixDiff(const QString &name, const QByteArray &original, const QByteArray &fixed,
                      QByteArray &out)
{
    // Line feeds and references as single bytes, the same as ASCII's: what patch reads as text.
    const DocumentEncoding encoding = readerEncoding(original);
    const QString probe = QStringLiteral("\n\t&#10;");
    if (!encoding.isValid() || encoding.encode(probe) != probe.toLatin1()) {
        return QStringLiteral("no diff of a document in %1: patch and git take it as binary; "
                              "--fix --in-place fixes it")
                .arg(encoding.name());
    }
    QVector<Change> changes;
    if (!changesBetween(original, fixed, changes))
        return QStringLiteral("the fixed document differs from the original otherwise than by "
                              "references");

    const QVector<qint64> starts = lineStarts(original);
    const QVector<qint64> fixedStarts = lineStarts(fixed);
    const int lines = int(starts.size()) - 1;
    // The lines each change touches, [first, last): its own, and the next where it was a line
    // feed, which the reference joins to it; changes of the same lines make one span.
    struct Span
    {
        int first;
        int last;
        int fixedFirst = 0; // the fixed document's lines in their place
        int fixedLast = 0;
    };
    QVector<Span> spans;
    for (const Change &change : qAsConst(changes)) {
        const qint64 lastByte = change.from + change.length - 1;
        const int first = lineOf(starts, change.from);
        const int last = qMin(
                lines, lineOf(starts, lastByte) + (original.at(int(lastByte)) == '\n' ? 2 : 1));
        if (!spans.isEmpty() && first < spans.constLast().last)
            spans.last().last = qMax(spans.last().last, last);
        else
            spans.append({ first, last });
    }
    // Where each span stands in the fixed document: shifted by the changes before it.
    int next = 0;
    qint64 shift = 0;
    const auto fixedLineOf = [&](int line) {
        const qint64 offset = starts.at(line);
        while (next < changes.size() && changes.at(next).from < offset) {
            shift += changes.at(next).fixedLength - changes.at(next).length;
            ++next;
        }
        return lineOf(fixedStarts, offset + shift);
    };
    for (Span &span : spans) {
        span.fixedFirst = fixedLineOf(span.first);
        span.fixedLast = fixedLineOf(span.last);
    }

    out += "diff --git " + diffName(QStringLiteral("a/"), name) + ' '
            + diffName(QStringLiteral("b/"), name) + '\n';
    out += "--- " + diffName(QStringLiteral("a/"), name) + '\n';
    out += "+++ " + diffName(QStringLiteral("b/"), name) + '\n';
    // A hunk holds the spans whose context would touch, with three lines of it around them.
    for (int begin = 0; begin < spans.size();) {
        int end = begin + 1;
        while (end < spans.size()
               && spans.at(end).first - spans.at(end - 1).last <= 2 * contextLines)
            ++end;
        const Span &firstSpan = spans.at(begin);
        const Span &lastSpan = spans.at(end - 1);
        const int first = qMax(0, firstSpan.first - contextLines);
        const int last = qMin(lines, lastSpan.last + contextLines);
        const int fixedFirst = firstSpan.fixedFirst - (firstSpan.first - first);
        const int fixedLast = lastSpan.fixedLast + (last - lastSpan.last);
        out += "@@ -" + hunkRange(first, last - first) + " +"
                + hunkRange(fixedFirst, fixedLast - fixedFirst) + " @@\n";
        int line = first;
        for (int i = begin; i < end; ++i) {
            const Span &span = spans.at(i);
            appendLines(original, starts, line, span.first, ' ', out);
            appendLines(original, starts, span.first, span.last, '-', out);
            appendLines(fixed, fixedStarts, span.fixedFirst, span.fixedLast, '+', out);
            line = span.last;
        }
        appendLines(original, starts, line, last, ' ', out);
        begin = end;
    }
    return QString();
}

} // namespace XmlLineBreaks
