#ifndef LINTSUMMARY_H
#define LINTSUMMARY_H

#include "lint/diagnosticwriter.h"

#include <QString>

namespace XmlLineBreaks {

// The run's totals in a sentence, as the text formats end with it on standard error and the
// github format's last annotation says it: "200 files checked: 10000 warnings, 1 error; 10000
// fixable with --fix".
QString summaryText(const LintRunSummary &summary);

// The counts of each rule found, the most first, as --statistics writes them: a line each,
// "COUNT  CODE  NAME", and "fixable" after the name where --fix fixes the rule's findings.
QString statisticsText(const LintCounts &counts);

// What --fix --in-place did, in a sentence: "3 files checked: 2 fixed, 4 breaks written as
// references".
QString fixSummaryText(const LintRunSummary &summary);

// "1 warning", "2 warnings".
QString counted(qint64 count, const QString &singular, const QString &plural);

} // namespace XmlLineBreaks

#endif // LINTSUMMARY_H
