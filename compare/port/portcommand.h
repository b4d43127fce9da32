#ifndef PORTCOMMAND_H
#define PORTCOMMAND_H

class QFile;
class QTextStream;
struct CommandOptions;

// --port on every FILE: 0 when both Qt builds read them alike, 1 when a difference was written,
// 2 when the other build is missing or cannot be used, or a file could not be compared.
int runPortCommand(const CommandOptions &options, QFile &standardOutput, QTextStream &out,
                   QTextStream &err);

#endif // PORTCOMMAND_H
