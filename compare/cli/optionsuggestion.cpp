/*
 * Compares each argument with the known option names and returns a message for the first one that
 * looks like a slip. The names come from two option tables, sorted into long names, short names
 * and those that take a value. An exact match passes; otherwise a long name behind one dash is
 * tried, then the nearest long name by edit distance. An argument with no near name is passed over
 * and the scan goes on.
 */
#include "cli/optionsuggestion.h"

#include "cli/commandlineoptions.h"

#include <QVector>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

// The edits (insertions, deletions, substitutions, swaps of two neighbours) from a to b.
int editDistance(const QString &a, const QString &b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    // d[i][j] holds the edits from the first i characters of a to the first j of b; row and column
    // 0 are the distances from and to an empty text.
    QVector<QVector<int>> d(n + 1, QVector<int>(m + 1));
    for (int i = 0; i <= n; ++i)
        d[i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][j] = j;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
            // From "chekc" to "check" the last two characters cross, so the cell is d[3][3] + 1 =
            // 1, where two substitutions would make it 2.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

struct Known
{
    QStringList longNames;
    QStringList shortNames;
    QStringList withValue;
};

Known knownOptions()
{
    Known known;
    for (const CommandLineOptionRow &row : commandLineOptions() + builtInOptions()) {
        for (const QString &name : row.names) {
            (name.size() == 1 ? known.shortNames : known.longNames).append(name);
            // Every spelling in the row is listed, so the value is skipped whichever one was
            // typed.
            if (!row.valueName.isEmpty())
                known.withValue.append(name);
        }
    }
    return known;
}

// The known long name closest to name, within the edits a name of its length may take.
QString closest(const QString &name, const QStringList &names)
{
    const int allowed = name.size() <= 4 ? 1 : 2;
    QString best;
    int bestDistance = allowed + 1;
    for (const QString &known : names) {
        const int distance = editDistance(name, known);
        // Starting one above the allowance makes this test the limit too; among equally close
        // names the first stays.
        if (distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QString optionSuggestion(const QStringList &arguments)
{
    const Known known = knownOptions();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        const bool twoDashes = argument.startsWith(QLatin1String("--"));
        const QString name = argument.mid(twoDashes ? 2 : 1).section(QLatin1Char('='), 0, 0);
        const bool hasValue = argument.contains(QLatin1Char('='));
        if (twoDashes ? known.longNames.contains(name) : known.shortNames.contains(name)) {
            // With "=" the value is in this argument, and skipping would leave the next one
            // unchecked.
            if (known.withValue.contains(name) && !hasValue)
                ++i; // its value, whatever it looks like
            continue;
        }
        if (!twoDashes && name.size() > 1 && known.longNames.contains(name)) {
            return QStringLiteral("unknown option '%1': long options take two dashes, '--%2'")
                    .arg(argument, name);
        }
        const QString meant = closest(name, known.longNames);
        if (!meant.isEmpty()) {
            // Both texts go in by one call, so a "%2" typed in the argument is not taken for a
            // place marker.
            return QStringLiteral("unknown option '%1'; did you mean '--%2'?")
                    .arg(argument.section(QLatin1Char('='), 0, 0), meant);
        }
    }
    return QString();
}

} // namespace XmlLineBreaks
