#ifndef PORTDIFFERENCE_H
#define PORTDIFFERENCE_H

#include "comparison/comparedreading.h"
#include "lint/portrules.h"

#include <QString>
#include <QVector>

#include <array>

namespace XmlLineBreaks {

// What one build's reader made of the element, attribute or document that differs.
struct PortSide
{
    enum State : quint8 {
        Value, // the value, in text
        NoValue, // the element has no such attribute in this reading
        Read, // the reading read the document (where the other refused it)
        Refused, // it stopped: text is the error as the table shows it
    };
    State state = NoValue;
    QString text;
};

// One difference between the Qt 5 and the Qt 6 build for the same reader, with its cause.
struct PortDifference
{
    PortRule rule = PortRule::OtherDifference;
    Reading reading = Reading::Dom;
    // From 1, 0 where unknown: the literal break, the element's start tag, or where the
    // refusing reading stopped.
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
    qint64 elementIndex = -1; // -1 for the document as a whole
    QString elementName;
    QString attributeName;
    std::array<PortSide, 2> sides; // Qt 5's, then Qt 6's
    bool fixRemovesIt = false; // --fix writes its literal breaks as references

    const PortSide &qt5() const { return sides[0]; }
    const PortSide &qt6() const { return sides[1]; }
    QString code() const { return portRuleInfo(rule).code; }
    // The sentence after "note: ", its code last.
    QString message() const;
};

// How the messages name a reader: "the DOM", "the simple reader" and so on.
QString portReaderName(Reading reading);

} // namespace XmlLineBreaks

#endif // PORTDIFFERENCE_H
