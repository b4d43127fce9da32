/*
 * Compares two sets of readings of one file and returns what differs, each difference with its
 * likely cause. Readings that stopped in one build are handled first, then elements are paired by
 * index and their attributes compared value by value for each reading. Each differing value is
 * classified from the two texts, with the evidence object consulted where the texts alone cannot
 * settle the cause or the place. A final stable sort puts everything in file order.
 */
#include "port/portdifferences.h"

#include "port/portevidence.h"
#include "port/valuenormalisation.h"

#include <QHash>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

PortSide sideOf(const ReadValue &value)
{
    // The state keeps an empty value apart from an absent attribute: both have empty text, but
    // they are different answers.
    if (value.hasText())
        return { PortSide::Value, value.text };
    return { PortSide::NoValue, QString() };
}

PortSide stopSide(const ReadingStop &stop)
{
    if (stop.stopped)
        return { PortSide::Refused, stop.text };
    return { PortSide::Read, QString() };
}

// The refusals: a reading that one build stops and the other does not, or leaves out. Where both
// stop, the document reads on neither, whatever their words: no difference.
void addRefusals(const FileReadings &qt5, const FileReadings &qt6,
                 QVector<PortDifference> &differences)
{
    for (Reading reading : allComparedReadings) {
        const ReadingStop &stop5 = qt5.stops[columnOf(reading)];
        const ReadingStop &stop6 = qt6.stops[columnOf(reading)];
        // Equal flags cover both cases without a difference: neither build stopped, or both did.
        if (stop5.stopped == stop6.stopped)
            continue;
        // Exactly one of the two stopped here, so this picks the one that has an error and a
        // position.
        const ReadingStop &refusal = stop5.stopped ? stop5 : stop6;
        PortDifference difference;
        // A DOM left out, for want of stack, was not refused by Qt: it was never built.
        difference.rule = refusal.kind == QLatin1String("left out") ? PortRule::OtherDifference
                                                                    : PortRule::RefusedByOneQt;
        difference.reading = reading;
        difference.lineNumber = refusal.lineNumber;
        difference.columnNumber = refusal.columnNumber;
        // elementIndex keeps its default of -1, which is how later code tells a refusal from a
        // difference in a value.
        difference.sides = { stopSide(stop5), stopSide(stop6) };
        differences.append(difference);
    }
}

// Holds references to both readings and to the evidence, so all three must outlive it. The
// readings are needed beyond the paired elements because their stops decide whether a missing
// value counts.
class ValueComparison
{
public:
    ValueComparison(const FileReadings &qt5, const FileReadings &qt6, PortEvidence &evidence)
        : m_qt5(qt5), m_qt6(qt6), m_evidence(evidence)
    {
    }

    void compare(const ReadElement *element5, const ReadElement *element6,
                 QVector<PortDifference> &differences);

private:
    void compareAttribute(const ReadElement &element, const ReadAttribute *attribute5,
                          const ReadAttribute *attribute6, QVector<PortDifference> &differences);
    void classify(PortDifference &difference);

    const FileReadings &m_qt5;
    const FileReadings &m_qt6;
    PortEvidence &m_evidence;
};

const ReadAttribute *attributeNamed(const ReadElement *element, const QString &name)
{
    // A null element means that build reported none at this index, and is treated like one without
    // the attribute.
    if (!element)
        return nullptr;
    for (const ReadAttribute &attribute : element->attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

void ValueComparison::compare(const ReadElement *element5, const ReadElement *element6,
                              QVector<PortDifference> &differences)
{
    // Where it stands and what it is called, from whichever build reported it.
    ReadElement element = element5 ? *element5 : *element6;
    // The copy comes from Qt 5's element when there is one, so a line of 0 there is filled in from
    // Qt 6's. Line and column are taken together, so that they describe one place.
    if (element.lineNumber == 0 && element5 && element6) {
        element.lineNumber = element6->lineNumber;
        element.columnNumber = element6->columnNumber;
    }
    if (element.name.isEmpty() && element6)
        element.name = element6->name;
    // The union of both builds' names, Qt 5's first and without repeats: with a and b in Qt 5, and
    // b and c in Qt 6, the list is a, b, c. An attribute that one build alone reports is therefore
    // still compared.
    QStringList names;
    for (const ReadElement *read : { element5, element6 }) {
        if (!read)
            continue;
        for (const ReadAttribute &attribute : read->attributes) {
            if (!names.contains(attribute.name))
                names.append(attribute.name);
        }
    }
    for (const QString &name : qAsConst(names))
        compareAttribute(element, attributeNamed(element5, name), attributeNamed(element6, name),
                         differences);
}

void ValueComparison::compareAttribute(const ReadElement &element, const ReadAttribute *attribute5,
                                       const ReadAttribute *attribute6,
                                       QVector<PortDifference> &differences)
{
    // Stands in for the value of an attribute that one side lacks, so that the loop needs no
    // separate case for it. It is static so that the references taken below can bind to it without
    // a copy for each call.
    static const ReadValue missing;
    for (Reading reading : allComparedReadings) {
        const size_t r = columnOf(reading);
        const ReadValue &value5 = attribute5 ? attribute5->values[r] : missing;
        const ReadValue &value6 = attribute6 ? attribute6->values[r] : missing;
        // Both tests are needed: a value that is present but empty and one that is missing can
        // have the same text.
        if (value5.hasText() == value6.hasText() && value5.text == value6.text)
            continue;
        // A reading that stopped before the element has no value of it: its refusal says so.
        if ((!value5.hasText() && m_qt5.stops[r].stoppedBefore(element.index))
            || (!value6.hasText() && m_qt6.stops[r].stoppedBefore(element.index)))
            continue;
        PortDifference difference;
        difference.reading = reading;
        difference.lineNumber = element.lineNumber;
        difference.columnNumber = element.columnNumber;
        difference.elementIndex = element.index;
        difference.elementName = element.name;
        // The name came from one of the two elements, so at least one pointer is not null.
        difference.attributeName = (attribute5 ? attribute5 : attribute6)->name;
        difference.sides = { sideOf(value5), sideOf(value6) };
        classify(difference);
        differences.append(difference);
    }
}

// The known causes, each the way Qt 6 differs from Qt 5; anything else is another difference.
void ValueComparison::classify(PortDifference &difference)
{
    const PortSide &qt5 = difference.qt5();
    const PortSide &qt6 = difference.qt6();
    difference.rule = PortRule::OtherDifference;
    // Without a value in Qt 5 there are no two texts to compare. The cause is then a DTD default
    // if the evidence confirms one, and otherwise stays the general one.
    if (qt5.state == PortSide::NoValue) {
        if (m_evidence.isDefaulted(difference.elementIndex, difference.attributeName))
            difference.rule = PortRule::DtdDefaultAdded;
        return;
    }
    // A value that Qt 5 has and Qt 6 lacks matches none of the known causes, so the rule set above
    // stands.
    if (qt6.state == PortSide::NoValue)
        return;
    if (breaksReadAsSpaces(qt5.text, qt6.text)) {
        difference.rule = PortRule::LiteralBreakNormalised;
        // The difference moves from the start tag to the break itself when the evidence knows
        // where that is. Otherwise the start tag's position stays and fixRemovesIt remains false.
        if (const auto place =
                    m_evidence.literalBreak(difference.elementIndex, difference.attributeName)) {
            difference.lineNumber = place->lineNumber;
            difference.columnNumber = place->columnNumber;
            difference.fixRemovesIt = place->fixable;
        }
    } else if (spacesCollapsed(qt5.text, qt6.text)) {
        difference.rule = PortRule::TokenizedValueCollapsed;
    }
}

} // namespace

QVector<PortDifference> findPortDifferences(const FileReadings &qt5, const FileReadings &qt6,
                                            PortEvidence &evidence)
{
    QVector<PortDifference> differences;
    // Refusals go in first, so the stable sort at the end keeps them ahead of value differences at
    // the same position.
    addRefusals(qt5, qt6, differences);

    // The hashes point into the callers' element lists, which must stay unchanged until the
    // comparison is done.
    QHash<qint64, const ReadElement *> elements6;
    for (const ReadElement &element : qt6.elements)
        elements6.insert(element.index, &element);
    QVector<qint64> indexes;
    QHash<qint64, const ReadElement *> elements5;
    for (const ReadElement &element : qt5.elements) {
        elements5.insert(element.index, &element);
        indexes.append(element.index);
    }
    // Adds the elements that Qt 6 alone reported. With 0 and 2 from Qt 5, and 1 and 2 from Qt 6,
    // the list becomes 0, 2, 1, which the sort below turns into 0, 1, 2.
    for (const ReadElement &element : qt6.elements) {
        if (!elements5.contains(element.index))
            indexes.append(element.index);
    }
    std::sort(indexes.begin(), indexes.end());

    ValueComparison values(qt5, qt6, evidence);
    // value() gives a null pointer for an index that a hash lacks. Each index comes from one of
    // the two lists, so compare() gets at least one element.
    for (qint64 index : qAsConst(indexes))
        values.compare(elements5.value(index), elements6.value(index), differences);

    // In the order of the file; the document's own, without a place, first.
    std::stable_sort(differences.begin(), differences.end(),
                     [](const PortDifference &a, const PortDifference &b) {
                         // Differences at equal positions keep the order they were found in: by
                         // element, then attribute, then reading.
                         if (a.lineNumber != b.lineNumber)
                             return a.lineNumber < b.lineNumber;
                         return a.columnNumber < b.columnNumber;
                     });
    return differences;
}

} // namespace XmlLineBreaks
