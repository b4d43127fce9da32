#ifndef TERMINALCOLUMNS_H
#define TERMINALCOLUMNS_H

#include <QString>
#include <QStringList>

// The columns a line takes in a terminal, counted apart from the command's own count: each
// grapheme cluster (Qt's boundaries) takes the widest of its characters by glibc's wcwidth()
// in the C.UTF-8 locale, which follows East Asian Width. Colour codes take none.
int terminalColumns(const QString &line);

// The lines of the text (without the empty one after its last line break) that take more
// than width columns, each with its count, for a message; empty when all fit.
QStringList linesWiderThan(const QString &text, int width);

#endif // TERMINALCOLUMNS_H
