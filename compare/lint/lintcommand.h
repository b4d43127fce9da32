#ifndef LINTCOMMAND_H
#define LINTCOMMAND_H

#include "lint/breakfinder.h"
#include "src/readingselection.h"

#include <QString>

#include <functional>

class QIODevice;
class QTextStream;

namespace XmlLineBreaks {

// What one file came to under --check or --fix; the command's exit status is the worst of its
// files' outcomes.
enum class LintOutcome {
    Clean, // nothing to say, nothing to fix
    Found, // --check wrote a diagnostic; --fix fixed something
    Error, // the file could not be read, parsed or written: a line on the error stream
};

// The exit status an outcome stands for: 0, 1 and 2, in the order above.
constexpr int exitStatusOf(LintOutcome outcome)
{
    return outcome == LintOutcome::Clean ? 0 : outcome == LintOutcome::Found ? 1 : 2;
}

// Where the check or the fix of one file says what it finds, as it finds it.
struct LintReport
{
    DiagnosticHandler found; // each finding, in the order of the file
    // The document does not parse (after the findings before its error); its line on the
    // error stream follows.
    std::function<void(const Diagnostic &error)> failed;
    // A whole line for the error stream, "\n" included.
    std::function<void(const QString &line)> error;
};

// --check: every literal line break or tab in a chosen attribute value of the file at path,
// as a diagnostic, NAME being displayName in the error lines.
LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, const LintReport &report);
// The same, each diagnostic on out as "NAME:LINE:COLUMN: warning: ...".
LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, QTextStream &out,
                               QTextStream &err);

// --fix: the document with those breaks written as character references, to out, or with
// inPlace over the file itself (atomically, and only where something changed). Only the
// report's error lines are used.
LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             const LintReport &report);
LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             QTextStream &err);

} // namespace XmlLineBreaks

#endif // LINTCOMMAND_H
