#ifndef PORTDIFFERENCES_H
#define PORTDIFFERENCES_H

#include "port/portdifference.h"
#include "port/readingsjson.h"

#include <QVector>

namespace XmlLineBreaks {

class PortEvidence;

// Every difference between the Qt 5 and the Qt 6 build's readings of one file, reader by
// reader, elements matched by their place among all start tags, in the order of the file.
// A reading that one build refuses is one difference; what it did not get to is not compared.
QVector<PortDifference> findPortDifferences(const FileReadings &qt5, const FileReadings &qt6,
                                            PortEvidence &evidence);

} // namespace XmlLineBreaks

#endif // PORTDIFFERENCES_H
