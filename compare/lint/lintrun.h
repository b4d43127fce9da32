#ifndef LINTRUN_H
#define LINTRUN_H

#include "lint/checkformats.h"
#include "src/readingsink.h"

#include <QString>
#include <QVector>

class QIODevice;

namespace XmlLineBreaks {

// One file for the check or the fix: where to read it, how to name it, or why it is not there.
struct LintFile
{
    QString path;
    QString displayName;
    QString errorString; // set when it cannot even be listed (a folder that cannot be read)
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::LintFile, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

struct LintRunOptions
{
    ReadingSelection selection;
    CheckFormat format = checkFormats().constFirst();
    bool fixInPlace = false; // --fix --in-place rather than --check
    int jobs = 1;
};

// --check, or --fix --in-place, of every file, jobs of them at a time. Everything written is
// in the files' order, the same whatever the jobs: the diagnostics on out, in the format, and
// each file's failure on err. A file that fails stops none of the others. Returns the exit status:
// the worst of the files' (0 clean, 1 found or fixed, 2 an error).
int runLint(const QVector<LintFile> &files, const LintRunOptions &options, QIODevice &out,
            QIODevice &err);

} // namespace XmlLineBreaks

#endif // LINTRUN_H
