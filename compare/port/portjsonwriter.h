#ifndef PORTJSONWRITER_H
#define PORTJSONWRITER_H

#include "port/portwriter.h"

class QIODevice;

namespace XmlLineBreaks {

// The port report as one JSON document (its shape is in docs/json-format.md): a file per
// line, then a difference per line.
class PortJsonWriter : public PortWriter
{
public:
    explicit PortJsonWriter(QIODevice &out);
    ~PortJsonWriter() override;
    PortJsonWriter(const PortJsonWriter &) = delete;
    PortJsonWriter &operator=(const PortJsonWriter &) = delete;

    void write(const QString &displayName, const QVector<PortDifference> &differences) override;

private:
    QIODevice &m_out;
    bool m_first = true;
};

} // namespace XmlLineBreaks

#endif // PORTJSONWRITER_H
