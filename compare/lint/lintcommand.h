#ifndef LINTCOMMAND_H
#define LINTCOMMAND_H

#include "core/failure.h"
#include "lint/breakfinder.h"
#include "src/readingselection.h"

#include <QString>

#include <functional>

class QIODevice;

namespace XmlLineBreaks {

// What one file came to under --check or --fix; the command's exit status is the worst of its
// files' outcomes.
enum class LintOutcome {
    Clean, // nothing to say, nothing to fix
    Found, // --check wrote a diagnostic; --fix fixed something
    Error, // the file could not be read, parsed or written: a failure of the report
};

// The exit status an outcome stands for: 0, 1 and 2, in the order above.
constexpr int exitStatusOf(LintOutcome outcome)
{
    return outcome == LintOutcome::Clean ? 0 : outcome == LintOutcome::Found ? 1 : 2;
}

// Where the check or the fix of one file says what it finds, as it finds it.
struct LintReport
{
    // The file's bytes, once read, before its findings, which place themselves in them; they
    // stay until the check returns. May be left unset.
    std::function<void(const QByteArray &bytes)> read;
    // --check: the document's encoding as the search settled it, after read and before the
    // first finding. May be left unset.
    std::function<void(const DocumentEncoding &encoding)> encoding;
    DiagnosticHandler found; // each finding, in the order of the file
    // --fix --in-place: the breaks written as references, once the file is replaced. May be
    // left unset.
    std::function<void(qint64 breaks)> fixed;
    // Why the file's check or fix stopped, after the findings before it: at most once, and
    // with the outcome Error. A document that does not parse is a ParseError, at the reader's
    // place where it gave one.
    std::function<void(const Failure &failure)> failed;
};

// --check: every literal line break or tab in a chosen attribute value of the file at path,
// as a diagnostic of one of the rules, the file named displayName in its failure.
LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, const LintReport &report,
                               const RuleSet &rules = RuleSet::defaults());

// --fix: the document with those breaks written as character references, to out, or with
// inPlace over the file itself (atomically, and only where something changed). Only the
// report's failures are used.
LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             const LintReport &report, const RuleSet &rules = RuleSet::defaults());

// The check, and the in-place fix, of name in the folder of folderHandle, a file found by a
// walk: opened through that descriptor without following a link or waiting, refused unless it
// is a regular file; the fix's temporary file, its check and its rename go through the same
// descriptor.
LintOutcome checkLiteralBreaksAt(int folderHandle, const QByteArray &name,
                                 const QString &displayName, const ReadingSelection &selection,
                                 const LintReport &report,
                                 const RuleSet &rules = RuleSet::defaults());
// --diff: the fix of the file at path (or of name in the folder), verified, into fixed, which
// stays empty where there is nothing to fix; the original's bytes go to report.read first.
LintOutcome fixLiteralBreaksInMemory(const QString &path, const QString &displayName,
                                     const ReadingSelection &selection, QByteArray &fixed,
                                     const LintReport &report,
                                     const RuleSet &rules = RuleSet::defaults());
LintOutcome fixLiteralBreaksInMemoryAt(int folderHandle, const QByteArray &name,
                                       const QString &displayName,
                                       const ReadingSelection &selection, QByteArray &fixed,
                                       const LintReport &report,
                                       const RuleSet &rules = RuleSet::defaults());
LintOutcome fixLiteralBreaksInPlaceAt(int folderHandle, const QByteArray &name,
                                      const QString &displayName, const ReadingSelection &selection,
                                      const LintReport &report,
                                      const RuleSet &rules = RuleSet::defaults());

} // namespace XmlLineBreaks

#endif // LINTCOMMAND_H
