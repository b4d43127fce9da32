#ifndef PORTCOMMAND_H
#define PORTCOMMAND_H

class QTextStream;

namespace XmlLineBreaks {

class ArgumentBytes;
class StandardOutput;
struct CommandOptions;

// --port on every FILE: 0 when both Qt builds read them alike, 1 when a difference was written,
// 2 when the other build is missing or cannot be used, a file could not be compared, or
// standard output cannot be written (the command then stops).
int runPortCommand(const CommandOptions &options, const ArgumentBytes &argumentBytes,
                   StandardOutput &standardOutput, QTextStream &out, QTextStream &err);

} // namespace XmlLineBreaks

#endif // PORTCOMMAND_H
