/*
 * Gathers differences that would read the same into groups, so that a repeated one can be reported
 * once with its places. One pass builds a text key for each difference and looks up the group that
 * already has it.
 */
#include "port/portgroups.h"

#include <QHash>

namespace XmlLineBreaks {

namespace {

QString keyOf(const PortDifference &difference)
{
    // The null characters keep neighbouring fields apart: element "ab" with attribute "c" must not
    // give the same key as "a" with "bc".
    QString key = QString::number(int(difference.rule)) + QLatin1Char('\0')
            + QString::number(int(difference.reading)) + QLatin1Char('\0') + difference.elementName
            + QLatin1Char('\0') + difference.attributeName;
    for (const PortSide &side : difference.sides)
        key += QLatin1Char('\0') + QString::number(int(side.state)) + QLatin1Char('\0') + side.text;
    return key + QLatin1Char('\0') + QString::number(difference.fixRemovesIt ? 1 : 0);
}

} // namespace

QVector<PortGroup> groupPortDifferences(const QVector<PortDifference> &differences)
{
    QVector<PortGroup> groups;
    QHash<QString, int> byKey;
    for (int i = 0; i < differences.size(); ++i) {
        const PortDifference &difference = differences.at(i);
        const PortPlace place { difference.lineNumber, difference.columnNumber };
        // Added without being entered in the hash, so no later difference can join it.
        if (difference.elementIndex < 0) {
            groups.append({ i, { place } });
            continue;
        }
        const QString key = keyOf(difference);
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd()) {
            groups[*found].places.append(place);
            continue;
        }
        // Stores the group's position, not a pointer, because appending may move the groups in
        // memory.
        byKey.insert(key, int(groups.size()));
        groups.append({ i, { place } });
    }
    return groups;
}

} // namespace XmlLineBreaks
