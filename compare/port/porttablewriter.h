#ifndef PORTTABLEWRITER_H
#define PORTTABLEWRITER_H

#include "port/portwriter.h"

class QTextStream;

namespace XmlLineBreaks {

// The port report of each file as a table: one row per element and attribute that differs
// (and one per refused reading; rows that say the same in other places are one, counted), a
// Qt 5 and a Qt 6 column for each reader that differs in the file, the causes' codes, and then
// the key to the codes, the repeated rows' first places and each refusal's error in full.
// Every line fits the width (at least 40 columns): where the rows do not, each is a block of
// lines, as the comparison's records are.
class PortTableWriter : public PortWriter
{
public:
    PortTableWriter(QTextStream &out, int width) : m_out(out), m_width(width) { }
    void write(const QString &displayName, const QVector<PortDifference> &differences) override;

private:
    QTextStream &m_out;
    int m_width;
    bool m_first = true;
};

} // namespace XmlLineBreaks

#endif // PORTTABLEWRITER_H
