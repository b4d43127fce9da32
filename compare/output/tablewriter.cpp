#include "tablewriter.h"

#include "valuedisplay.h"

#include <QTextStream>

#include <algorithm>

namespace {

const char bold[] = "\x1b[1m";
const char dim[] = "\x1b[2m";
const char red[] = "\x1b[31m";
const char reset[] = "\x1b[0m";

const QString agreeingMark = QStringLiteral("=");
const QString absentMark = QStringLiteral("(none)");
const QString endLabel = QStringLiteral("(end)");
const QString separator = QStringLiteral("  ");
constexpr int minimumValueWidth = 3;

enum class Tone { Plain, Dim, Error, Header };

struct Cell
{
    QString text;
    Tone tone = Tone::Plain;
};

// One line of the table: an attribute of an element, or the line after the last one, where
// the errors of readings that stopped after their last value stand.
struct Row
{
    const ComparedElement *element = nullptr;
    const ComparedAttribute *attribute = nullptr;
};

struct Layout
{
    int positionWidth = 0;
    int elementWidth = 0;
    int attributeWidth = 0;
    std::array<int, comparedReadingCount> valueWidths {};
};

QString positionText(const ComparedElement &element)
{
    if (element.lineNumber <= 0)
        return QStringLiteral("?");
    return QStringLiteral("%1:%2").arg(element.lineNumber).arg(element.columnNumber);
}

// A value that reads like one of the marks is quoted.
QString valueText(const QString &value, int width)
{
    if (value.isEmpty() || value == agreeingMark || value == absentMark || value == endLabel
        || value.startsWith(QLatin1String("! ")))
        return displayValue(QLatin1Char('"') + value + QLatin1Char('"'), width).text;
    return displayValue(value, width).text;
}

// A text already shown as the table shows it, cut to the width where it is wider.
QString fitted(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    return text.left(qMax(0, width - 1)) + shortenedMark();
}

class TableWriter
{
public:
    TableWriter(const DocumentComparison &comparison, const TableStyle &style, QTextStream &out)
        : m_comparison(comparison), m_style(style), m_out(out)
    {
        for (const ComparedElement &element : comparison.elements) {
            for (const ComparedAttribute &attribute : element.attributes)
                m_rows.append({ &element, &attribute });
        }
        bool endRowNeeded = false;
        for (Reading reading : allComparedReadings) {
            const ReadingEnd &end = comparison.end(reading);
            int row = 0;
            while (row < m_rows.size()
                   && m_rows.at(row).element->elementIndex <= comparison.lastElementIndex(reading))
                ++row;
            m_errorRows[columnOf(reading)] = end.failed ? row : -1;
            endRowNeeded = endRowNeeded || (end.failed && row == m_rows.size());
        }
        if (endRowNeeded)
            m_rows.append(Row());
    }

    void write()
    {
        const Layout layout = measure();
        writeText(m_comparison.displayName, m_style.color ? bold : nullptr);
        m_out << '\n';
        QVector<Cell> titles { { QStringLiteral("Line:Col"), Tone::Header },
                               { QStringLiteral("Element"), Tone::Header } };
        if (m_style.showAttributes)
            titles.append({ QStringLiteral("Attribute"), Tone::Header });
        for (Reading reading : allComparedReadings)
            titles.append({ comparedReadingTitle(reading), Tone::Header });
        writeLine(titles, layout);
        for (int row = 0; row < m_rows.size(); ++row)
            writeLine(cells(row, layout), layout);
        writeKey();
    }

private:
    Cell valueCell(int row, Reading reading, int width) const
    {
        const int errorRow = m_errorRows[columnOf(reading)];
        if (errorRow >= 0 && row >= errorRow) {
            if (row == errorRow) {
                const QString error = QStringLiteral("! ") + failureText(m_comparison.end(reading));
                return { displayValue(error, width).text, Tone::Error };
            }
            return {};
        }
        const ComparedAttribute *attribute = m_rows.at(row).attribute;
        if (!attribute)
            return {};
        const ComparedValue &value = attribute->values[columnOf(reading)];
        if (reading != Reading::Preprocessed) {
            const ComparedValue &left = attribute->values[columnOf(reading) - 1];
            const int leftErrorRow = m_errorRows[columnOf(reading) - 1];
            const bool leftShown = leftErrorRow < 0 || row < leftErrorRow;
            if (leftShown && value.state != ComparedValue::NotReported && left.state == value.state
                && left.value == value.value)
                return { agreeingMark, Tone::Dim };
        }
        switch (value.state) {
        case ComparedValue::NotReported:
            return {};
        case ComparedValue::Absent:
            return { absentMark, Tone::Dim };
        case ComparedValue::Present:
            break;
        }
        return { valueText(value.value, width) };
    }

    QVector<Cell> cells(int row, const Layout &layout) const
    {
        const Row &line = m_rows.at(row);
        QVector<Cell> cells;
        if (line.element) {
            cells.append({ positionText(*line.element) });
            cells.append({ displayValue(line.element->name, layout.elementWidth).text });
            if (m_style.showAttributes)
                cells.append({ displayValue(line.attribute->name, layout.attributeWidth).text });
        } else {
            cells.append(Cell());
            cells.append({ endLabel, Tone::Dim });
            if (m_style.showAttributes)
                cells.append(Cell());
        }
        for (Reading reading : allComparedReadings)
            cells.append(valueCell(row, reading, layout.valueWidths[columnOf(reading)]));
        return cells;
    }

    Layout measure() const
    {
        Layout layout;
        layout.positionWidth = QStringLiteral("Line:Col").size();
        layout.elementWidth = QStringLiteral("Element").size();
        layout.attributeWidth = m_style.showAttributes ? QStringLiteral("Attribute").size() : 0;
        std::array<int, comparedReadingCount> natural {};
        for (Reading reading : allComparedReadings)
            natural[columnOf(reading)] = comparedReadingTitle(reading).size();
        for (int row = 0; row < m_rows.size(); ++row) {
            const Row &line = m_rows.at(row);
            if (line.element) {
                layout.positionWidth =
                        qMax(layout.positionWidth, int(positionText(*line.element).size()));
                layout.elementWidth = qMax(layout.elementWidth, int(line.element->name.size()));
                if (m_style.showAttributes)
                    layout.attributeWidth =
                            qMax(layout.attributeWidth, int(line.attribute->name.size()));
            }
            for (Reading reading : allComparedReadings) {
                int &width = natural[columnOf(reading)];
                width = qMax(width, int(valueCell(row, reading, m_style.width).text.size()));
            }
        }
        // Names take at most a sixth of the width each; the values share the rest, the
        // narrow ones taking only what they need.
        const int nameCap = qMax(10, m_style.width / 6);
        layout.elementWidth = qMin(layout.elementWidth, nameCap);
        layout.attributeWidth = qMin(layout.attributeWidth, nameCap);
        const int columns = (m_style.showAttributes ? 3 : 2) + comparedReadingCount;
        int remaining = m_style.width - layout.positionWidth - layout.elementWidth
                - layout.attributeWidth - separator.size() * (columns - 1);
        std::array<int, comparedReadingCount> order { 0, 1, 2, 3, 4 };
        std::stable_sort(order.begin(), order.end(),
                         [&natural](int a, int b) { return natural[a] < natural[b]; });
        for (int k = 0; k < comparedReadingCount; ++k) {
            const int share = qMax(minimumValueWidth, remaining / (comparedReadingCount - k));
            const int width = qMin(natural[order[k]], share);
            layout.valueWidths[order[k]] = width;
            remaining -= width;
        }
        return layout;
    }

    void writeText(const QString &text, const char *colour)
    {
        if (colour)
            m_out << colour << text << reset;
        else
            m_out << text;
    }

    void writeLine(const QVector<Cell> &cells, const Layout &layout)
    {
        QVector<int> widths { layout.positionWidth, layout.elementWidth };
        if (m_style.showAttributes)
            widths.append(layout.attributeWidth);
        for (int width : layout.valueWidths)
            widths.append(width);
        QString pending; // spaces are written only before something that follows them
        for (int column = 0; column < cells.size(); ++column) {
            const int width = widths.at(column);
            const Cell &cell = cells.at(column);
            const QString text = fitted(cell.text, width);
            if (!text.isEmpty()) {
                m_out << pending;
                pending.clear();
                writeText(text, colourOf(cell.tone));
            }
            pending += QString(width - text.size(), QLatin1Char(' '));
            if (column + 1 < cells.size())
                pending += separator;
        }
        m_out << '\n';
    }

    const char *colourOf(Tone tone) const
    {
        if (!m_style.color)
            return nullptr;
        switch (tone) {
        case Tone::Plain:
            return nullptr;
        case Tone::Dim:
            return dim;
        case Tone::Error:
            return red;
        case Tone::Header:
            return bold;
        }
        return nullptr;
    }

    void writeKey()
    {
        m_out << "\\n line feed, \\r carriage return, \\t tab; " << agreeingMark
              << " as the column to its left; " << shortenedMark() << " shortened; " << absentMark
              << " no such attribute\n";
        for (Reading reading : allComparedReadings) {
            const ReadingEnd &end = m_comparison.end(reading);
            if (!end.failed)
                continue;
            m_out << comparedReadingTitle(reading) << ": ";
            writeText(failureText(end), m_style.color ? red : nullptr);
            m_out << '\n';
        }
    }

    const DocumentComparison &m_comparison;
    const TableStyle &m_style;
    QTextStream &m_out;
    QVector<Row> m_rows;
    std::array<int, comparedReadingCount> m_errorRows {};
};

} // namespace

void writeTable(const DocumentComparison &comparison, const TableStyle &style, QTextStream &out)
{
    TableWriter(comparison, style, out).write();
}
