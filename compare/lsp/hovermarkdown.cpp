/*
 * Writes the hover's Markdown table from a finished comparison. Each reading's value becomes a
 * cell with a text to show and a key to compare. The keys, not the texts, decide which rows are
 * shortened to "=" and what the closing sentence says about agreement. Text from the document is
 * put in a code span or escaped on its way in, so that it cannot break the table.
 */
#include "lsp/hovermarkdown.h"

#include "core/showntext.h"
#include "output/valuedisplay.h"

#include <QSet>

namespace XmlLineBreaks {

namespace {

// Values longer than this are cut, as the table cuts them.
constexpr int hoverValueWidth = 160;

// A code span that holds any text: fenced by more backticks than it has in a row, and a
// table cell's pipes escaped (GitHub-flavoured Markdown reads "\|" before the span).
QString codeSpan(const QString &text)
{
    // The longest run of backticks sets the fence: "a``b" has a run of 2 and is fenced by 3.
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c == QLatin1Char('`') ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    const QString fence(longest + 1, QLatin1Char('`'));
    // A backtick at either end would join the fence, so a space parts them. Markdown strips one
    // space from each side, which is why both sides get one.
    const bool pad = text.startsWith(QLatin1Char('`')) || text.endsWith(QLatin1Char('`'));
    const QString padding = pad ? QStringLiteral(" ") : QString();
    QString span = fence + padding + text + padding + fence;
    return span.replace(QLatin1Char('|'), QStringLiteral("\\|"));
}

QString escapedText(QString text)
{
    // The backslash has to come first: later in the list, it would double the backslashes just put
    // before the other characters.
    for (const QChar special : QStringLiteral("\\`*_[]<>|#")) {
        text.replace(special, QLatin1Char('\\') + special);
    }
    return text;
}

// What the reading made of the attribute, for its cell, and a key that tells cells apart.
struct Cell
{
    QString text;
    // "v" and the value where one was read, "a" for an absent attribute, "!" for a reading that
    // failed before the element, "n" for one not read.
    QString key;
};

Cell cellOf(const DocumentComparison &comparison, Reading reading, const ComparedValue *value,
            qint64 elementIndex)
{
    if (value && value->state == ComparedValue::Present) {
        const DisplayedValue shown = displayValue(value->value, hoverValueWidth);
        if (shown.text.isEmpty())
            return { QStringLiteral("*(empty)*"), QStringLiteral("v") };
        // The key holds the whole value, so two long values that differ only past the cut are
        // still told apart.
        return { codeSpan(shown.text), QLatin1Char('v') + value->value };
    }
    if (value && value->state == ComparedValue::Absent)
        return { QStringLiteral("(none)"), QStringLiteral("a") };
    const ReadingEnd &end = comparison.end(reading);
    // The failure explains the gap only if the reading stopped before this element. One that
    // failed later falls through to "(not read)".
    if (end.failed && comparison.lastElementIndex(reading) < elementIndex)
        return { QStringLiteral("! ") + escapedText(shownText(failureText(end))),
                 QStringLiteral("!") };
    return { QStringLiteral("(not read)"), QStringLiteral("n") };
}

// Null where the comparison has no such element or the element no such attribute; cellOf() takes
// that as neither present nor absent. The pointer points into the comparison, which has to outlive
// it.
const ComparedValue *valueOf(const ComparedElement *element, const QString &attributeName,
                             Reading reading)
{
    if (!element)
        return nullptr;
    for (const ComparedAttribute &attribute : element->attributes) {
        if (attribute.name == attributeName)
            return &attribute.values[columnOf(reading)];
    }
    return nullptr;
}

} // namespace

QString hoverMarkdown(const DocumentComparison &comparison, qint64 elementIndex, qint64 shownIndex,
                      const QString &elementName, const QString &attributeName)
{
    const ComparedElement *element = nullptr;
    for (const ComparedElement &candidate : comparison.elements) {
        if (candidate.elementIndex == elementIndex)
            element = &candidate;
    }
    QString markdown =
            QStringLiteral("**%1** of **%2** (element %3)\n\n| Reading | Value |\n|---|---|\n")
                    .arg(escapedText(shownText(attributeName)), escapedText(shownText(elementName)))
                    .arg(shownIndex);
    QString previousKey;
    QSet<QString> values;
    int readValues = 0;
    for (const Reading reading : allComparedReadings) {
        const Cell cell =
                cellOf(comparison, reading, valueOf(element, attributeName, reading), elementIndex);
        // A failure is written out in each row, as its key does not hold the message and two
        // failures may differ. Rows that were not read do shorten to "=".
        const bool same =
                !previousKey.isEmpty() && cell.key == previousKey && cell.key != QLatin1String("!");
        // Both arguments go in with one call, so that a "%1" or "%2" within a value is not taken
        // for a place to fill.
        markdown +=
                QStringLiteral("| %1 | %2 |\n")
                        .arg(comparedReadingTitle(reading), same ? QStringLiteral("=") : cell.text);
        previousKey = cell.key;
        // An absent attribute is a result like a value: five readings without it agree. With three
        // readings of "x", one absent and one failed, the sentence says 2 different values in 4
        // readings.
        if (cell.key.startsWith(QLatin1Char('v')) || cell.key == QLatin1String("a")) {
            values.insert(cell.key);
            ++readValues;
        }
    }
    // The empty line ends the table; without it the sentence would become another row.
    markdown += QLatin1Char('\n');
    if (readValues == comparedReadingCount && values.size() == 1)
        markdown += QStringLiteral("All five readings agree.");
    else if (readValues == 0)
        markdown += QStringLiteral("No reading got to this attribute.");
    else
        markdown +=
                QStringLiteral("%1 different values in %2 readings; = the same as the row above.")
                        .arg(values.size())
                        .arg(readValues);
    return markdown;
}

} // namespace XmlLineBreaks
