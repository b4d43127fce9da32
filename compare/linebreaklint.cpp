#include "linebreaklint.h"

#include <QTextStream>

LintOutcome checkLiteralBreaks(const QString &, const QString &displayName,
                               const ReadingSelection &, QTextStream &, QTextStream &err)
{
    err << "xmllinebreaks-compare: " << displayName << ": --check is not built yet\n";
    return LintOutcome::Error;
}

LintOutcome fixLiteralBreaks(const QString &, const QString &displayName, const ReadingSelection &,
                             bool, QIODevice &, QTextStream &err)
{
    err << "xmllinebreaks-compare: " << displayName << ": --fix is not built yet\n";
    return LintOutcome::Error;
}
