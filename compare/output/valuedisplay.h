#ifndef VALUEDISPLAY_H
#define VALUEDISPLAY_H

#include <QString>
#include <QStringList>

namespace XmlLineBreaks {

// A value as the table shows it, on one line, with the escapes of core/showntext.h: a line feed
// as \n, a carriage return as \r, a tab as \t, a backslash as \\, any other control character
// (and what would open a workflow command) as \u followed by four hex digits.
// Widths are columns of a terminal (see displaywidth.h); a value is cut only between escapes
// and grapheme clusters.
struct DisplayedValue
{
    QString text;
    int width = 0; // in columns
    bool shortened = false;
    bool showsFocus = true; // the character at the focus (or the end, for a focus there) is shown
};

// The value in at most maxWidth columns. Where it must be cut, the part around focus (an index
// into the value: where it differs from the value it is compared with) is kept, with "…" on
// each side that is cut.
DisplayedValue displayValue(const QString &value, int maxWidth, int focus = 0);

// The columns the whole value takes.
int displayedWidth(const QString &value);

// The columns that show the character at focus with a few on either side, and the marks.
int focusedWidth(const QString &value, int focus);

// The whole value over lines of at most width columns each (one line for an empty value).
QStringList wrappedValue(const QString &value, int width);

// The mark that stands for a cut part of a value.
inline QChar shortenedMark()
{
    return QChar(0x2026);
}

} // namespace XmlLineBreaks

#endif // VALUEDISPLAY_H
