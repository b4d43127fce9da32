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

// Most lines, as their bytes: where each byte is printable ASCII other than "[", or in UTF-8
// each character one that shownLine() shows as it is in one column, and the line fits,
// shownLine() would show its characters as they are, "…" before and after where the window cut
// it. The caret's column then; -1 for any other line, to be shown by shownLine().
int caretColumnAsIs(const BytesAround &line, int width);

} // namespace XmlLineBreaks

#endif // SOURCEEXCERPT_H
