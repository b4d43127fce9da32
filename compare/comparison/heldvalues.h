#ifndef HELDVALUES_H
#define HELDVALUES_H

#include "src/readingsink.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>

namespace XmlLineBreaks {

// One held value: its text is the next length characters of the block.
struct HeldDomValue
{
    qint64 elementIndex;
    qint64 lineNumber;
    qint64 columnNumber;
    int elementName;
    int attributeName;
    int length; // -1 where the element has no such attribute
};
// The DOM's values, held while the DOM is alive and yielded once it is gone. Their text lies
// in one block and their names once each, not in an allocation per value among the DOM's
// nodes: so the memory of the released DOM is all free, and can go back to the system before
// the readings run.
class HeldDomValues : public ReadingSink
{
public:
    void started(Reading reading) override;
    void valueRead(Reading reading, const ReportedValue &value) override;
    void failed(Reading reading, const ReadingEnd &end) override;

    // Yields what it holds to sink (a value the element does not have as empty), as the
    // reading it was given, in the order it was given, then lets it go.
    void replay(ReadingSink &sink);

private:
    int nameId(const QString &name);

    QString m_text; // every value's text, one after the other
    // Grows a block at a time: a vector, copied whole as it grows, would need twice its size
    // just when the DOM is at its largest.
    std::deque<HeldDomValue> m_values;
    QStringList m_names;
    QHash<QString, int> m_nameIds;
    Reading m_reading = Reading::Dom;
    bool m_started = false;
    ReadingEnd m_end;
};

} // namespace XmlLineBreaks

#endif // HELDVALUES_H
