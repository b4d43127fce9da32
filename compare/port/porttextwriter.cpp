#include "port/porttextwriter.h"

#include "core/showntext.h"

#include <QTextStream>

namespace XmlLineBreaks {

void PortTextWriter::write(const QString &displayName, const QVector<PortDifference> &differences)
{
    for (const PortDifference &difference : differences) {
        m_out << shownText(displayName);
        if (difference.lineNumber > 0)
            m_out << ':' << difference.lineNumber << ':' << difference.columnNumber;
        m_out << ": " << severityName(portRuleInfo(difference.rule).severity) << ": "
              << difference.message() << '\n';
    }
    m_out.flush();
}

} // namespace XmlLineBreaks
