#ifndef OPTIONSUGGESTION_H
#define OPTIONSUGGESTION_H

#include <QString>
#include <QStringList>

namespace XmlLineBreaks {

// Options as people mistype them, said before QCommandLineParser says less ("Unknown options:
// c, e, c, k." for -check): a long option written with one dash, and an unknown option close
// to a known one (at most two edits, fewer for a short name), each with the option meant. The
// arguments are the command's, the program's name first; the scan stops at "--" and skips the
// values of the options that take one. Empty when none is found.
QString optionSuggestion(const QStringList &arguments);

} // namespace XmlLineBreaks

#endif // OPTIONSUGGESTION_H
