#ifndef DISPLAYWIDTH_H
#define DISPLAYWIDTH_H

#include <QString>
#include <QStringView>
#include <QVector>

namespace XmlLineBreaks {

// How many columns of a terminal a text takes. A text is cut only between grapheme clusters
// (what a reader sees as one character: a letter and its combining marks, an emoji sequence),
// and a cluster takes the columns of its widest character: two for East Asian Wide and
// Fullwidth characters and emoji shown as such, none for combining marks, format characters
// and other default-ignorable ones, one for the rest.
struct Grapheme
{
    int start = 0; // in the text's UTF-16 code units
    int length = 0;
    int width = 0;
};

// Below the combining diacritical marks (U+0300) no character is wide or joins another, but CR
// and LF, which make one cluster: each takes one column, and each is a cluster of its own.
inline bool isBelowCombining(char16_t unit)
{
    return unit < 0x300;
}

// Whether that holds of every character of the text.
inline bool isBelowCombining(QStringView text)
{
    for (QChar c : text) {
        if (!isBelowCombining(c.unicode()))
            return false;
    }
    return true;
}

// The columns one character (a code point) takes on its own.
int codePointWidth(char32_t codePoint);

// Whether a character of the Basic Multilingual Plane is a cluster of its own beside any other
// for which this holds: every character below the combining marks (U+0300; CR and LF make one
// together), and punctuation, currency signs, kana, CJK ideographs and fullwidth forms, none
// of them a mark, a joiner or a control. A text of these alone needs no cluster search.
bool standsAlone(char16_t unit);

// The text's grapheme clusters in order, each with its columns.
QVector<Grapheme> graphemes(const QString &text);

// The columns the whole text takes.
int displayWidth(const QString &text);

} // namespace XmlLineBreaks

#endif // DISPLAYWIDTH_H
