/*
 * Turns a finished run's totals into English text and writes nothing itself: runLint fills the
 * summary, then sends the strings out. The check and fix sentences share an opening about files
 * checked, and both build their number-and-noun pairs with one helper. The per-rule table needs
 * only the counts, not the rest of the summary.
 */
#include "lint/lintsummary.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

// "3 files checked", and ", 1 could not be" where some could not.
QString checkedText(const LintRunSummary &summary)
{
    // summary.files includes the files that failed, so they are subtracted: 5 files with 2
    // unchecked give "3 files checked, 2 could not be". runLint leaves parse errors out of
    // unchecked, so those files count as checked.
    const qint64 unchecked = summary.unchecked.size();
    QString text =
            counted(summary.files - unchecked, QStringLiteral("file"), QStringLiteral("files"))
            + QLatin1String(" checked");
    if (unchecked > 0)
        text += QStringLiteral(", %1 could not be").arg(unchecked);
    return text;
}

} // namespace

// Only exactly 1 takes the singular, so zero reads "0 files".
QString counted(qint64 count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString statisticsText(const LintCounts &counts)
{
    // Each row indexes both perRule and ruleTable, so the two must keep the same order.
    QVector<size_t> rows;
    int countWidth = 0;
    int nameWidth = 0;
    for (size_t row = 0; row < ruleCount; ++row) {
        if (counts.perRule[row] == 0)
            continue;
        rows.append(row);
        countWidth = qMax(countWidth, int(QString::number(counts.perRule[row]).size()));
        nameWidth = qMax(nameWidth, int(ruleTable[row].name.size()));
    }
    // Stable, so rules with equal counts stay in ruleTable's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](size_t a, size_t b) { return counts.perRule[a] > counts.perRule[b]; });
    QString text;
    for (const size_t row : qAsConst(rows)) {
        const RuleInfo &rule = ruleTable[row];
        // With counts 120 and 7 the width is 3, and 7 gets two leading spaces.
        text += QString::number(counts.perRule[row]).rightJustified(countWidth)
                + QLatin1String("  ") + rule.code + QLatin1String("  ");
        // The name is padded only where "fixable" follows, so other lines gain no trailing spaces.
        text += rule.replacement.size() > 0
                ? QString(rule.name).leftJustified(nameWidth) + QLatin1String("  fixable")
                : QString(rule.name);
        text += QLatin1Char('\n');
    }
    return text;
}

QString fixSummaryText(const LintRunSummary &summary)
{
    return checkedText(summary)
            + QStringLiteral(": %1 fixed, %2 written as references")
                      .arg(QString::number(summary.fixedFiles),
                           counted(summary.fixedBreaks, QStringLiteral("break"),
                                   QStringLiteral("breaks")));
}

QString summaryText(const LintRunSummary &summary)
{
    const LintCounts &counts = summary.counts;
    QString text = checkedText(summary);
    QStringList found;
    const qint64 errors = counts.of(Severity::Error);
    const qint64 warnings = counts.of(Severity::Warning);
    const qint64 notes = counts.of(Severity::Note);
    if (errors > 0)
        found << counted(errors, QStringLiteral("error"), QStringLiteral("errors"));
    if (warnings > 0)
        found << counted(warnings, QStringLiteral("warning"), QStringLiteral("warnings"));
    if (notes > 0)
        found << counted(notes, QStringLiteral("note"), QStringLiteral("notes"));
    text += QLatin1String(": ")
            + (found.isEmpty() ? QStringLiteral("nothing found") : found.join(QLatin1String(", ")));
    if (counts.fixable > 0)
        text += QStringLiteral("; %1 fixable with --fix").arg(counts.fixable);
    return text;
}

} // namespace XmlLineBreaks
