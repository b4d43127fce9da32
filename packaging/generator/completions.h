#ifndef COMPLETIONS_H
#define COMPLETIONS_H

#include <QString>

namespace XmlLineBreaks {

// The shells' completions of the command under each of its installed names, from the option
// table: the options, the values of those that take a closed set, file names for FILE and for
// the options whose value is a file.
QString bashCompletion();
QString zshCompletion();
QString fishCompletion();

} // namespace XmlLineBreaks

#endif // COMPLETIONS_H
