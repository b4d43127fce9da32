#ifndef TERMINAL_H
#define TERMINAL_H

#include <cstdio>

namespace XmlLineBreaks {

// The width the table fits: --width (requested, when above 0), else COLUMNS when it holds a
// number, else the terminal's own when standard output is one, else 80.
int outputWidth(int requested = 0);

enum class ColorChoice { Auto, Always, Never };

// Colour with --color always, whatever the environment says (an explicit choice wins, as
// no-color.org asks); with auto on a terminal, unless NO_COLOR is set (and not empty) or TERM
// is dumb; never with never.
bool useColor(ColorChoice choice);

bool isTerminal(FILE *stream);

} // namespace XmlLineBreaks

#endif // TERMINAL_H
