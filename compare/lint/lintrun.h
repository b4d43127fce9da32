#ifndef LINTRUN_H
#define LINTRUN_H

#include "core/failure.h"
#include "core/heldfolder.h"
#include "lint/checkformats.h"
#include "lint/diagnosticwriter.h"
#include "lint/lintsettings.h"
#include "lint/ruleset.h"
#include "src/readingsink.h"

#include <QString>
#include <QVector>

#include <memory>

class QIODevice;

namespace XmlLineBreaks {

class CheckingThreads;

// One file for the check or the fix: where to read it, how to name it, or why it is not there.
struct LintFile
{
    LintFile() = default;
    LintFile(const QString &path, const QString &displayName, const QString &errorString,
             FailureKind errorKind = FailureKind::Unreadable,
             std::shared_ptr<HeldFolder> folder = nullptr, const QByteArray &name = QByteArray())
        : path(path),
          displayName(displayName),
          errorString(errorString),
          errorKind(errorKind),
          folder(std::move(folder)),
          name(name)
    {
    }

    QString path; // opened by this path where no folder is given
    QString displayName;
    QString errorString; // set when it cannot even be listed (a folder that cannot be read)
    FailureKind errorKind = FailureKind::Unreadable;
    // Found by a walk: opened by its name in this folder, never by its path.
    std::shared_ptr<HeldFolder> folder;
    QByteArray name;
    int settings = -1; // its row of LintRunOptions::fileSettings; -1 for the options' own
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::LintFile, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

struct LintRunOptions
{
    ReadingSelection selection;
    RuleSet rules = RuleSet::defaults();
    // Settings of their own for some files (from their configuration files), by LintFile::settings.
    QVector<LintSettings> fileSettings;
    CheckFormat format = checkFormats().constFirst();
    DiagnosticStyle style;
    bool fixInPlace = false; // --fix --in-place rather than --check
    bool diff = false; // --diff: each file's fix as a unified diff on out, no file written
    bool verbose = false; // say what is skipped: files of another language (foreignfiles.h)
    int jobs = 1;
    bool quiet = false; // no warning nor note: errors alone
    bool totals = false; // the run's totals on err at the end, where something was found
    bool statistics = false; // the counts per rule on out, in place of the findings
    bool exitZero = false; // 0 where findings (or fixes) would give 1
};

// --check, or --fix --in-place, of every file, jobs of them at a time. Everything written is
// in the files' order, the same whatever the jobs: the diagnostics on out, in the format, and
// each file's failure on err. A file that fails stops none of the others. Each file is opened
// when its turn comes, and one found by a walk is refused unless it is a regular file, so that
// none waits on a FIFO or a terminal and holds back what comes after it; a file whose
// extension another language shares and that is not XML is skipped. Returns the exit status:
// the worst of the files' (0 clean, 1 found or fixed, 2 an error).
int runLint(const QVector<LintFile> &files, const LintRunOptions &options, QIODevice &out,
            QIODevice &err);
// The same on threads started before the files were known (as many as their jobs, in place of
// options.jobs), while a walk found them.
int runLint(const QVector<LintFile> &files, const LintRunOptions &options, QIODevice &out,
            QIODevice &err, CheckingThreads &threads);

} // namespace XmlLineBreaks

#endif // LINTRUN_H
