/*
 * Shares a width out in stages: columns start from a floor, then fillUpTo raises them toward one
 * list of limits and then a second, spending the same running remainder. Whether the summed needs
 * fit decides the floor and the limits.
 */
#include "output/columnshare.h"

#include <numeric>

namespace XmlLineBreaks {

namespace {

// Adds a column at a time to the narrowest column below its limit, while any are left.
void fillUpTo(QVector<int> &widths, const QVector<int> &limits, int &left)
{
    // Ties go to the leftmost column: widths 1,1 with limits 2,5 and 3 left become 2,1, then 2,2,
    // then 2,3.
    while (left > 0) {
        int narrowest = -1;
        for (int i = 0; i < widths.size(); ++i) {
            if (widths.at(i) < limits.at(i)
                && (narrowest < 0 || widths.at(i) < widths.at(narrowest)))
                narrowest = i;
        }
        if (narrowest < 0)
            return;
        ++widths[narrowest];
        --left;
    }
}

} // namespace

QVector<int> shareColumns(const QVector<ColumnDemand> &demands, int available)
{
    QVector<int> needed;
    QVector<int> titled;
    QVector<int> natural;
    for (const ColumnDemand &demand : demands) {
        needed.append(qMax(1, demand.needed));
        natural.append(qMax(needed.last(), demand.natural));
        // Keeps needed <= titled <= natural, so a long title cannot push a column past its natural
        // width.
        titled.append(qBound(needed.last(), demand.title, natural.last()));
    }
    const int allNeeded = std::accumulate(needed.cbegin(), needed.cend(), 0);
    if (allNeeded <= available) {
        int left = available - allNeeded;
        QVector<int> widths = needed;
        fillUpTo(widths, titled, left);
        fillUpTo(widths, natural, left);
        return widths;
    }
    QVector<int> widths(demands.size(), 1);
    // Negative where there are more columns than width; both fills then do nothing and the widths
    // stay 1.
    int left = available - int(demands.size());
    // The titles before the values are cut.
    QVector<int> titles;
    for (int i = 0; i < demands.size(); ++i)
        titles.append(qMin(needed.at(i), qMax(1, demands.at(i).title)));
    fillUpTo(widths, titles, left);
    fillUpTo(widths, needed, left);
    return widths;
}

} // namespace XmlLineBreaks
