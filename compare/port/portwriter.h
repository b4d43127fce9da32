#ifndef PORTWRITER_H
#define PORTWRITER_H

#include "port/portdifference.h"

#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// The port report of each file, in one of the check's forms: text, JSON or a table.
class PortWriter
{
public:
    virtual ~PortWriter() = default;
    virtual void write(const QString &displayName, const QVector<PortDifference> &differences) = 0;
};

} // namespace XmlLineBreaks

#endif // PORTWRITER_H
