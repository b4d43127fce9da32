#include "port/valuenormalisation.h"

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

QString breaksAsSpaces(const QString &value)
{
    QString spaced = value;
    spaced.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::replace_if(spaced.begin(), spaced.end(), isBreak, QLatin1Char(' '));
    return spaced;
}

QString collapsed(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char(' ') && (result.isEmpty() || result.endsWith(QLatin1Char(' '))))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char(' ')))
        result.chop(1);
    return result;
}

// Where the normalised value may have got to: its place, and whether the last character of the
// original was the CR of a CR LF read as one space together with the LF after it.
struct Match
{
    int place = 0;
    bool withinCrLf = false;
    friend bool operator==(Match a, Match b)
    {
        return a.place == b.place && a.withinCrLf == b.withinCrLf;
    }
};

// The ways open at once to have read the CR LFs so far; past this many the values count as no
// match. With the bounds on the length left, only CR LFs mixed with spaces open many.
constexpr int mostMatches = 16;

} // namespace

bool breaksReadAsSpaces(const QString &original, const QString &normalised)
{
    const QChar space = QLatin1Char(' ');
    // How many CR LFs begin at each place or after it: each may read as one character less, so
    // a match that leaves too many or too few characters of normalised for the rest is dropped.
    QVector<int> crLfsFrom(original.size() + 1, 0);
    for (int i = original.size() - 2; i >= 0; --i) {
        crLfsFrom[i] = crLfsFrom[i + 1]
                + (original.at(i) == QLatin1Char('\r') && original.at(i + 1) == QLatin1Char('\n'));
    }
    QVarLengthArray<Match, mostMatches> matches { Match() };
    for (int i = 0; i < original.size(); ++i) {
        const QChar c = original.at(i);
        const bool crBeforeLf = c == QLatin1Char('\r') && i + 1 < original.size()
                && original.at(i + 1) == QLatin1Char('\n');
        QVarLengthArray<Match, mostMatches> next;
        const int rest = original.size() - (i + 1);
        // Each character left gives at most one, and a CR LF two characters or one.
        const int least = rest - crLfsFrom[i + 1];
        const auto add = [&](Match match) {
            const int left = normalised.size() - match.place;
            if (left < least || left > rest)
                return;
            if (std::find(next.begin(), next.end(), match) == next.end())
                next.append(match);
        };
        for (const Match match : matches) {
            const int j = match.place;
            if (match.withinCrLf) { // the LF of a CR LF that reads as one space
                if (j < normalised.size() && normalised.at(j) == space)
                    add({ j + 1, false });
                continue;
            }
            if (j < normalised.size() && normalised.at(j) == c)
                add({ j + 1, false });
            if (isBreak(c) && j < normalised.size() && normalised.at(j) == space)
                add({ j + 1, false });
            if (crBeforeLf)
                add({ j, true });
        }
        if (next.isEmpty() || next.size() > mostMatches)
            return false;
        matches = next;
    }
    return std::any_of(matches.begin(), matches.end(), [&normalised](Match match) {
        return !match.withinCrLf && match.place == normalised.size();
    });
}

bool spacesCollapsed(const QString &original, const QString &normalised)
{
    return collapsed(breaksAsSpaces(original)) == normalised;
}

} // namespace XmlLineBreaks
