#include "heldvalues.h"

int HeldDomValues::nameId(const QString &name)
{
    const auto found = m_nameIds.constFind(name);
    if (found != m_nameIds.constEnd())
        return *found;
    const int id = m_names.size();
    m_names.append(name);
    m_nameIds.insert(name, id);
    return id;
}

void HeldDomValues::domValueRead(const ReportedValue &value)
{
    m_values.push_back({ value.elementIndex, value.lineNumber, value.columnNumber,
                         nameId(value.elementName), nameId(value.attributeName),
                         value.hasAttribute ? int(value.value.size()) : -1 });
    if (value.hasAttribute)
        m_text.append(value.value);
}

void HeldDomValues::domFailed(const ReadingError &error)
{
    m_failed = true;
    m_error = error;
}

void HeldDomValues::replay(DomSink &sink)
{
    ReportedValue reported;
    qsizetype offset = 0;
    for (const HeldDomValue &held : m_values) {
        reported.elementIndex = held.elementIndex;
        reported.lineNumber = held.lineNumber;
        reported.columnNumber = held.columnNumber;
        reported.elementName = m_names.at(held.elementName);
        reported.attributeName = m_names.at(held.attributeName);
        reported.hasAttribute = held.length >= 0;
        const int length = qMax(held.length, 0);
        reported.value = m_text.mid(offset, length);
        offset += length;
        sink.domValueRead(reported);
    }
    if (m_failed)
        sink.domFailed(m_error);
    *this = HeldDomValues();
}
