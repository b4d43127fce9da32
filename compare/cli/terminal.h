#ifndef TERMINAL_H
#define TERMINAL_H

#include <cstdio>

namespace XmlLineBreaks {

// The width the table fits: COLUMNS when it holds a number, else the terminal's own when
// standard output is one, else 80.
int outputWidth();

enum class ColorChoice { Auto, Always, Never };

// Colour on a terminal with --color auto, on any output with always; never with NO_COLOR set.
bool useColor(ColorChoice choice);

bool isTerminal(FILE *stream);

} // namespace XmlLineBreaks

#endif // TERMINAL_H
