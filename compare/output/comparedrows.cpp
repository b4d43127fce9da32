/*
 * Turns a comparison into a grid of rows by readings. The constructor lays the attributes out as
 * rows that point into the comparison, and finds the row where a failed reading's error stands.
 * From these cell() decides what one reading shows, with shownValue() hiding whatever lies on or
 * after the error row. The comparison is held by reference, so it must outlive this object and
 * keep its elements in place. An element without attributes gets no row.
 */
#include "output/comparedrows.h"

namespace XmlLineBreaks {

namespace {

bool isNamespaceDeclaration(const QString &name)
{
    return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"));
}

// How many code units two values share from their start.
int commonPrefix(const QString &a, const QString &b)
{
    const int length = int(qMin(a.size(), b.size()));
    int at = 0;
    while (at < length && a.at(at) == b.at(at))
        ++at;
    return at;
}

// A value that reads like one of the marks is quoted.
bool readsLikeMark(const QString &value)
{
    // Without quotes an empty value would look like a blank cell, and a value of "=" like
    // agreement.
    return value.isEmpty() || value == agreeingMark() || value == absentMark()
            || value == namespaceMark() || value == endLabel() || value.startsWith(errorMark());
}

} // namespace

QString agreeingMark()
{
    return QStringLiteral("=");
}

QString absentMark()
{
    return QStringLiteral("(none)");
}

QString namespaceMark()
{
    return QStringLiteral("(xmlns)");
}

QString endLabel()
{
    return QStringLiteral("(end)");
}

QString errorMark()
{
    return QStringLiteral("! ");
}

QString positionText(const ComparedElement &element)
{
    if (element.lineNumber <= 0)
        return QStringLiteral("?");
    return QStringLiteral("%1:%2").arg(element.lineNumber).arg(element.columnNumber);
}

ComparedRows::ComparedRows(const DocumentComparison &comparison) : m_comparison(comparison)
{
    for (const ComparedElement &element : comparison.elements) {
        for (const ComparedAttribute &attribute : element.attributes)
            m_rows.append({ &element, &attribute });
    }
    bool endRowNeeded = false;
    for (Reading reading : allComparedReadings) {
        const ReadingEnd &end = comparison.end(reading);
        // Finds the first row past the reading's last element, relying on indexes that rise in
        // document order. With indexes 0,0,1,2 on rows 0 to 3, a last index of 1 gives row 3; a
        // last index of 2 gives row 4, which exists only once the extra row is added.
        int row = 0;
        while (row < m_rows.size()
               && m_rows.at(row).element->elementIndex <= comparison.lastElementIndex(reading))
            ++row;
        m_errorRows[columnOf(reading)] = end.failed ? row : -1;
        endRowNeeded = endRowNeeded || (end.failed && row == m_rows.size());
    }
    // Added only after the loop, since the search above would dereference its null element.
    if (endRowNeeded)
        m_rows.append(Row());
}

bool ComparedRows::hasNamespaceDeclarations() const
{
    for (int row = 0; row < count(); ++row) {
        for (Reading reading : allComparedReadings) {
            if (cell(row, reading).kind == RowCell::NamespaceDeclaration)
                return true;
        }
    }
    return false;
}

const ComparedValue *ComparedRows::shownValue(int row, Reading reading) const
{
    const int errorRow = m_errorRows[columnOf(reading)];
    const ComparedAttribute *attribute = m_rows.at(row).attribute;
    if ((errorRow >= 0 && row >= errorRow) || !attribute)
        return nullptr;
    const ComparedValue &value = attribute->values[columnOf(reading)];
    return value.state == ComparedValue::NotReported ? nullptr : &value;
}

RowCell ComparedRows::cell(int row, Reading reading) const
{
    if (row == m_errorRows[columnOf(reading)])
        return { RowCell::Error, failureText(m_comparison.end(reading)) };
    const ComparedValue *value = shownValue(row, reading);
    if (!value)
        return {};
    if (reading != Reading::Preprocessed) {
        // The state is compared as well as the text, so an absent attribute does not agree with an
        // empty value that is present.
        const ComparedValue *left = shownValue(row, allComparedReadings[columnOf(reading) - 1]);
        if (left && left->state == value->state && left->value == value->value)
            return { RowCell::Agrees, agreeingMark() };
    }
    if (value->state == ComparedValue::Absent) {
        // A reader that keeps namespace declarations apart has no such attribute: no
        // difference from the DOM, which reports the declaration among them.
        if (isNamespaceDeclaration(m_rows.at(row).attribute->name))
            return { RowCell::NamespaceDeclaration, namespaceMark() };
        return { RowCell::Absent, absentMark() };
    }
    if (readsLikeMark(value->value)) {
        const QString quote = QStringLiteral("\"");
        // The focus moves by one for the opening quote.
        return { RowCell::Value, quote + value->value + quote, focusOf(row, reading) + 1 };
    }
    return { RowCell::Value, value->value, focusOf(row, reading) };
}

// Where the value differs from the nearest value shown to its left; for the first, or one
// equal to that, from any other value of the row.
namespace {

// The name of the row's element (attribute false) or attribute, empty on the "(end)" row.
QString nameOn(const ComparedRows &rows, int row, bool attribute)
{
    // The bounds let nameFocus ask for the row before the first and the one after the last.
    if (row < 0 || row >= rows.count() || !rows.element(row))
        return QString();
    return attribute ? rows.attribute(row)->name : rows.element(row)->name;
}

int nameFocus(const ComparedRows &rows, int row, bool attribute)
{
    const QString name = nameOn(rows, row, attribute);
    int focus = 0;
    // The longer prefix wins, so that the kept part tells the name from both neighbours:
    // "itemName" between "itemNote" and "id" has prefixes 5 and 1, which gives 5.
    for (int neighbour : { row - 1, row + 1 }) {
        const QString other = nameOn(rows, neighbour, attribute);
        if (!other.isEmpty() && other != name)
            focus = qMax(focus, commonPrefix(name, other));
    }
    return focus;
}

} // namespace

int ComparedRows::elementNameFocus(int row) const
{
    return nameFocus(*this, row, false);
}

int ComparedRows::attributeNameFocus(int row) const
{
    return nameFocus(*this, row, true);
}

int ComparedRows::focusOf(int row, Reading reading) const
{
    // cell() calls this only where the reading shows a present value, so the pointer is not null
    // here.
    const QString &value = shownValue(row, reading)->value;
    for (int left = int(columnOf(reading)) - 1; left >= 0; --left) {
        const ComparedValue *other = shownValue(row, allComparedReadings[size_t(left)]);
        if (other && other->state == ComparedValue::Present) {
            if (other->value != value)
                return commonPrefix(value, other->value);
            // An equal value to the left gives no difference to point at, so the search widens to
            // the whole row.
            break;
        }
    }
    // The smallest prefix is the earliest difference: "a b" beside "axb" and "a b c" has prefixes
    // 1 and 3, which gives 1. Where nothing differs, -1 ends as 0.
    int focus = -1;
    for (Reading otherReading : allComparedReadings) {
        const ComparedValue *other = shownValue(row, otherReading);
        if (other && other->state == ComparedValue::Present && other->value != value) {
            const int prefix = commonPrefix(value, other->value);
            focus = focus < 0 ? prefix : qMin(focus, prefix);
        }
    }
    return qMax(0, focus);
}

} // namespace XmlLineBreaks
