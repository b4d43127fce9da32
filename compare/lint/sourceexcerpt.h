#ifndef SOURCEEXCERPT_H
#define SOURCEEXCERPT_H

#include "lint/sourcelines.h"

#include <QString>

namespace XmlLineBreaks {

// A finding's line as the text format shows it under the message, as clang shows source: on
// one line of at most width columns, a tab as the spaces to the next multiple of eight, a
// control character (and "##[") escaped as core/showntext.h has it, wide characters two
// columns and combining marks none; a line that does not fit shown around the place, "…"
// where it is cut.
struct ShownLine
{
    QString text;
    int caretColumn = 0; // the columns before the place
};

ShownLine shownLine(const LineAround &line, int width);

} // namespace XmlLineBreaks

#endif // SOURCEEXCERPT_H
