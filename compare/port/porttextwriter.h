#ifndef PORTTEXTWRITER_H
#define PORTTEXTWRITER_H

#include "port/portwriter.h"

class QTextStream;

namespace XmlLineBreaks {

// One line per difference, as compilers write notes: "FILE:LINE:COLUMN: note: ...", or
// "FILE: note: ..." where the place is unknown.
class PortTextWriter : public PortWriter
{
public:
    explicit PortTextWriter(QTextStream &out) : m_out(out) { }
    void write(const QString &displayName, const QVector<PortDifference> &differences) override;

private:
    QTextStream &m_out;
};

} // namespace XmlLineBreaks

#endif // PORTTEXTWRITER_H
