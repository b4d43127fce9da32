#ifndef COMMANDNAME_H
#define COMMANDNAME_H

namespace XmlLineBreaks {

// The command's name, as its messages, its usage lines and its install names say it; the
// application's name is set from it.
constexpr char commandName[] = "xmllinebreaks-compare";

} // namespace XmlLineBreaks

#endif // COMMANDNAME_H
