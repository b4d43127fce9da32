#ifndef TEXTLINES_H
#define TEXTLINES_H

#include <QString>
#include <QStringList>

class QTextStream;

namespace XmlLineBreaks {

// How a part of the table or the records is coloured on a terminal that takes colour.
enum class Tone { Plain, Dim, Error, Header };

// Writes text in its tone: with the terminal's colour codes when color is set.
void writeToned(QTextStream &out, const QString &text, Tone tone, bool color);

// The text over lines of at most width terminal columns, broken where Unicode allows a line
// break (after a space, mostly), and a word wider than a line between its grapheme clusters.
// Lines after the first begin with indent spaces.
QStringList wrappedText(const QString &text, int width, int indent = 0);

} // namespace XmlLineBreaks

#endif // TEXTLINES_H
