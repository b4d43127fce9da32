#ifndef COMMANDNAMES_H
#define COMMANDNAMES_H

#include <QStringList>

namespace XmlLineBreaks {

// The names the command is installed under: the default and each Qt's build, which the manual
// page and the completions all serve.
QStringList installedCommandNames();

// The sentence of a row's description that a completion menu shows: its first.
QString firstSentence(const QString &description);

} // namespace XmlLineBreaks

#endif // COMMANDNAMES_H
