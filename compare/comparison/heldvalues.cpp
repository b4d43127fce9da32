/*
 * Records one reading's calls as small rows and plays them into another sink later. A row carries
 * no text position: replay() finds it by adding up the lengths before it, so rows and text must be
 * stored in the same order.
 */
#include "comparison/heldvalues.h"

namespace XmlLineBreaks {

int HeldDomValues::nameId(const QString &name)
{
    const auto found = m_nameIds.constFind(name);
    if (found != m_nameIds.constEnd())
        return *found;
    // The id is the name's index in m_names, the size before appending: the first new name gets 0,
    // the next 1. List and hash must therefore grow together.
    const int id = m_names.size();
    m_names.append(name);
    m_nameIds.insert(name, id);
    return id;
}

void HeldDomValues::started(Reading reading)
{
    m_reading = reading;
    m_started = true;
}

void HeldDomValues::valueRead(Reading reading, const ReportedValue &value)
{
    m_reading = reading;
    m_values.push_back({ value.elementIndex, value.lineNumber, value.columnNumber,
                         nameId(value.elementName), nameId(value.attributeName),
                         value.hasAttribute ? int(value.value.size()) : -1 });
    if (value.hasAttribute)
        m_text.append(value.value);
}

void HeldDomValues::failed(Reading reading, const ReadingEnd &end)
{
    m_reading = reading;
    m_end = end;
}

void HeldDomValues::replay(ReadingSink &sink)
{
    if (m_started)
        sink.started(m_reading);
    ReportedValue reported;
    qsizetype offset = 0;
    for (const HeldDomValue &held : m_values) {
        reported.elementIndex = held.elementIndex;
        reported.lineNumber = held.lineNumber;
        reported.columnNumber = held.columnNumber;
        reported.elementName = m_names.at(held.elementName);
        reported.attributeName = m_names.at(held.attributeName);
        reported.hasAttribute = held.length >= 0;
        // A missing attribute's -1 counts as 0, so it takes no text: lengths 3, -1 and 2 start at
        // 0, 3 and 3.
        const int length = qMax(held.length, 0);
        reported.value = m_text.mid(offset, length);
        offset += length;
        sink.valueRead(m_reading, reported);
    }
    if (m_end.failed)
        sink.failed(m_reading, m_end);
    *this = HeldDomValues();
}

} // namespace XmlLineBreaks
