#ifndef ROFF_H
#define ROFF_H

#include <QString>

namespace XmlLineBreaks {

// Text as roff prints it: backslashes and dashes escaped (a dash stays a dash, never a hyphen,
// so that options copied from the page work), characters beyond ASCII named, a line that
// would begin with a control character guarded. Lines broken for a terminal are joined: roff
// fills them itself.
QString roffText(const QString &text);

// Bold and italic, for names and placeholders.
QString roffBold(const QString &text);
QString roffItalic(const QString &text);

} // namespace XmlLineBreaks

#endif // ROFF_H
