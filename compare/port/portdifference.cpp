/*
 * Turns one difference between the builds into the sentence a reader of the report sees. The
 * message starts with the reader's name, then takes one of two forms: a refusal of the whole
 * document, or an attribute whose two values are shown side by side. The rule's table entry
 * supplies the cause, the advice and the code in brackets at the end.
 */
#include "port/portdifference.h"

#include "comparison/comparedreading.h"
#include "core/showntext.h"
#include "output/valuedisplay.h"

namespace XmlLineBreaks {

namespace {

constexpr int messageValueWidth = 60;

QString shown(const PortSide &side)
{
    if (side.state != PortSide::Value)
        return QStringLiteral("(none)");
    return QLatin1Char('"') + displayValue(side.text, messageValueWidth).text + QLatin1Char('"');
}

QString qtName(size_t side)
{
    return side == 0 ? QStringLiteral("Qt 5") : QStringLiteral("Qt 6");
}

QString refusalText(const PortDifference &difference)
{
    // If Qt 5 did not refuse, Qt 6 is taken as the refusing side, so this holds just for
    // differences with exactly one refusal.
    const size_t refusing = difference.qt5().state == PortSide::Refused ? 0 : 1;
    const QString text = difference.rule == PortRule::RefusedByOneQt
            ? QStringLiteral("%1 refuses the document (%2), %3 reads it")
            : QStringLiteral("%1 does not read the document (%2), %3 reads it");
    // All three texts go into one arg() call, so a "%1" inside the parser's error is not taken for
    // a placeholder.
    return text.arg(qtName(refusing), shownText(difference.sides[refusing].text),
                    qtName(1 - refusing));
}

} // namespace

QString portReaderName(Reading reading)
{
    return QLatin1String(readingColumn(reading).name);
}

QString PortDifference::message() const
{
    const PortRuleInfo &info = portRuleInfo(rule);
    QString text = portReaderName(reading) + QLatin1String(": ");
    // A negative index marks a difference of the document as a whole, which has no element or
    // attribute to name.
    if (elementIndex < 0) {
        text += refusalText(*this);
    } else {
        text += QStringLiteral("attribute %1 of element %2: Qt 5 %3, Qt 6 %4")
                        .arg(attributeName, elementName, shown(qt5()), shown(qt6()));
        if (rule != PortRule::OtherDifference)
            text += QLatin1String(": ") + info.cause;
        // --fix is offered only where it writes the break: not where an entity brings it.
        if (!QString(info.advice).isEmpty()
            && (rule != PortRule::LiteralBreakNormalised || fixRemovesIt))
            text += QLatin1String("; ") + info.advice;
    }
    return text + QLatin1String(" [") + info.code + QLatin1Char(']');
}

} // namespace XmlLineBreaks
