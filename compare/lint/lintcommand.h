#ifndef LINTCOMMAND_H
#define LINTCOMMAND_H

#include "readingselection.h"

#include <QString>

class QIODevice;
class QTextStream;

// What one file came to under --check or --fix; the command's exit status is the worst of its
// files' outcomes.
enum class LintOutcome {
    Clean, // nothing to say, nothing to fix
    Found, // --check wrote a diagnostic; --fix fixed something
    Error, // the file could not be read, parsed or written: a line on the error stream
};

// --check: one diagnostic on out for every literal line break or tab in a chosen attribute
// value of the file at path, "NAME:LINE:COLUMN: warning: ...", NAME being displayName.
LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, QTextStream &out,
                               QTextStream &err);

// --fix: the document with those breaks written as character references, to out, or with
// inPlace over the file itself (atomically, and only where something changed).
LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             QTextStream &err);

#endif // LINTCOMMAND_H
