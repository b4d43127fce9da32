#ifndef VALUEDISPLAY_H
#define VALUEDISPLAY_H

#include <QString>

// A value as the table shows it, on one line: a line feed as \n, a carriage return as \r, a tab
// as \t, a backslash as \\, any other control character as \u followed by four hex digits.
// Cut to at most maxWidth characters, a cut value ending in "…" (never inside an escape).
struct DisplayedValue
{
    QString text;
    bool shortened = false;
};

DisplayedValue displayValue(const QString &value, int maxWidth);

// The mark that ends a shortened value.
inline QChar shortenedMark()
{
    return QChar(0x2026);
}

#endif // VALUEDISPLAY_H
