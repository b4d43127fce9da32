#ifndef MANPAGE_H
#define MANPAGE_H

#include <QString>

namespace XmlLineBreaks {

// The command's manual page, xmllinebreaks-compare(1), in roff's man macros, from the tables of
// its options, formats, rules and exit statuses; version is the project's.
QString manPage(const QString &version);

} // namespace XmlLineBreaks

#endif // MANPAGE_H
