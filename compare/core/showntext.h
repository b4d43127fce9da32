#ifndef SHOWNTEXT_H
#define SHOWNTEXT_H

#include <QByteArray>
#include <QString>

namespace XmlLineBreaks {

// Text that comes from outside the command (a file's name, a reader's message, a line of a
// document) as every text output and standard error show it: a line feed as \n, a carriage
// return as \r, a tab as \t, any other control character (C0, DEL, C1) as \u and four hex
// digits, so that no such text ends a line, moves the cursor or sets a colour. What would hide
// itself or reorder the text around it is escaped the same way (isHiddenAt()): a name that
// holds U+202E shows it as \u202e, never as text read from right to left. Nor does it
// start or hold a GitHub Actions workflow command, which the runner takes from any line of a
// step's output (one that starts with "::" after white space, or that holds "##[" anywhere):
// the "[" of "##[" is written \u005b, and a ":" that begins the text (after white space) with
// another after it, \u003a. A backslash stays as it is (a name that is not UTF-8 already shows
// its bytes as \xNN); the table's values, where a backslash stands beside such escapes in what
// is compared, double it (output/valuedisplay.h).

// Whether the character at index at of text is shown as an escape: a control character, one
// that isHiddenAt(), or what opens a workflow command.
bool isEscapedAt(const QString &text, int at);

// Whether the character at index at hides itself or changes how the text around it is shown:
// a format character (a bidirectional control, U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069; U+200B, U+2060, U+FEFF, a soft hyphen, a tag character), U+2028 or U+2029,
// or a lone surrogate. The joiners U+200C and U+200D are not: they shape the letters of a name
// in Persian or an emoji's sequence, and Qt's reader keeps them in names. One beyond the BMP
// is judged whole, from either of its units, and escaped as its two units.
bool isHiddenAt(const QString &text, int at);

// Whether the character at index at shows nothing, or nothing to tell it from another: a
// format character (U+200B, U+FEFF, a bidirectional control), U+2028 or U+2029, private use,
// unassigned, a noncharacter (U+10FFFF), a lone surrogate. Values, where such a character is
// what differs, show it escaped, one beyond the BMP as its two UTF-16 units (\udbff\udfff), as
// JSON writes it; names and messages keep what isHiddenAt() does not escape (the joiners, a
// private-use or unassigned character, which shows as a glyph or a box), as a name in Persian
// keeps its U+200C.
bool isInvisibleAt(const QString &text, int at);

// The escape of a character that isEscapedAt() or isInvisibleAt(): \n, \r, \t or \uXXXX.
QString escapeOf(QChar c);

// The columns an escape takes: 2 or 6.
int escapeWidth(QChar c);

// The whole text with its escapes.
QString shownText(const QString &text);

// JSON text made by Qt's writer, which leaves DEL, the C1 controls and what isHiddenAt() as
// they are, with those written \u007f, \u0080 to \u009f and \uXXXX (a pair of them beyond
// the BMP), and each "##[" as "##\u005b": none of them stands outside a string, so each string
// is the same to a JSON reader, and the JSON is as safe as shownText() when it is read in a
// terminal or a step's log. (Its lines start with JSON's own punctuation, never with "::".)
void escapeForTerminals(QByteArray &json);

} // namespace XmlLineBreaks

#endif // SHOWNTEXT_H
