#ifndef PORTGROUPS_H
#define PORTGROUPS_H

#include "port/portdifference.h"

#include <QVector>

namespace XmlLineBreaks {

// Where one of a repeated difference's instances is: from 1, 0 where unknown.
struct PortPlace
{
    qint64 line = 0;
    qint64 column = 0;
};

// How many places a repeated note or row lists; the rest are counted.
constexpr int shownPlaces = 3;

// Differences that say the same (one reader, one cause, the same element and attribute names
// and the same values) in other places, the first one standing for all of them.
struct PortGroup
{
    int first = 0; // index of the first difference
    QVector<PortPlace> places; // of every one, in their order
};

// The groups in the order of their first differences. A refusal is a group of its own.
QVector<PortGroup> groupPortDifferences(const QVector<PortDifference> &differences);

} // namespace XmlLineBreaks

#endif // PORTGROUPS_H
