#include "port/porttablewriter.h"

#include "core/showntext.h"
#include "output/valuedisplay.h"

#include <QTextStream>

#include <algorithm>
#include <array>

namespace XmlLineBreaks {

namespace {

constexpr int gap = 2;
constexpr int narrowestValue = 8;
constexpr int widestName = 20;

struct Row
{
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
    qint64 elementIndex = -1;
    QString elementName;
    QString attributeName;
    // Qt 5's and Qt 6's side of each reader, where it differs in this row.
    std::array<const PortDifference *, comparedReadingCount> readings {};
    QStringList codes;
};

// The rows in the order of the differences' first places.
QVector<Row> rowsOf(const QVector<PortDifference> &differences)
{
    QVector<Row> rows;
    for (const PortDifference &difference : differences) {
        auto row = std::find_if(rows.begin(), rows.end(), [&difference](const Row &row) {
            return row.elementIndex == difference.elementIndex
                    && row.attributeName == difference.attributeName
                    && (difference.elementIndex >= 0
                        || !row.readings[columnOf(difference.reading)]);
        });
        if (row == rows.end()) {
            rows.append({ difference.lineNumber,
                          difference.columnNumber,
                          difference.elementIndex,
                          difference.elementName,
                          difference.attributeName,
                          {},
                          {} });
            row = rows.end() - 1;
        }
        row->readings[columnOf(difference.reading)] = &difference;
        if (!row->codes.contains(difference.code()))
            row->codes.append(difference.code());
    }
    return rows;
}

QString cellText(const PortSide &side)
{
    switch (side.state) {
    case PortSide::Value:
        // An empty cell is a reader that does not differ in the row.
        return side.text.isEmpty() ? QStringLiteral("\"\"") : side.text;
    case PortSide::NoValue:
        return QStringLiteral("(none)");
    case PortSide::Read:
        return QStringLiteral("(read)");
    case PortSide::Refused:
        return side.text;
    }
    return QString();
}

QString place(const Row &row)
{
    if (row.lineNumber <= 0)
        return QStringLiteral("?");
    return QStringLiteral("%1:%2").arg(row.lineNumber).arg(row.columnNumber);
}

// Columns of names and codes, as wide as their widest cell (a name cut at widestName), and of
// values, which share what the others leave of the width; widths in a terminal's columns.
class Table
{
public:
    explicit Table(const QVector<bool> &valueColumns)
        : m_values(valueColumns), m_widths(valueColumns.size(), 0)
    {
    }

    void addRow(const QStringList &cells)
    {
        for (int i = 0; i < cells.size(); ++i) {
            const int shown = displayedWidth(cells[i]);
            m_widths[i] = qMax(m_widths[i], m_values[i] ? shown : qMin(shown, widestName));
        }
        m_rows.append(cells);
    }

    void fit(int width)
    {
        int fixed = 0;
        const int valueColumns = int(std::count(m_values.begin(), m_values.end(), true));
        for (int i = 0; i < m_widths.size(); ++i) {
            if (!m_values[i])
                fixed += m_widths[i] + gap;
        }
        if (valueColumns == 0)
            return;
        const int share = qMax(narrowestValue, (width - fixed) / valueColumns - gap);
        for (int i = 0; i < m_widths.size(); ++i) {
            if (m_values[i])
                m_widths[i] = qMin(m_widths[i], share);
        }
    }

    void write(QTextStream &out) const
    {
        for (const QStringList &cells : m_rows) {
            QString line;
            for (int i = 0; i < cells.size(); ++i) {
                const DisplayedValue cell = displayValue(cells[i], m_widths[i]);
                line += cell.text;
                if (i + 1 < cells.size())
                    line += QString(m_widths[i] - cell.width + gap, QLatin1Char(' '));
            }
            out << line << '\n';
        }
    }

private:
    QVector<bool> m_values; // which columns hold values
    QVector<int> m_widths;
    QVector<QStringList> m_rows; // the titles first
};

} // namespace

void PortTableWriter::write(const QString &displayName, const QVector<PortDifference> &differences)
{
    if (!m_first)
        m_out << '\n';
    m_first = false;
    m_out << shownText(displayName) << '\n';
    if (differences.isEmpty()) {
        m_out << "no differences between Qt 5 and Qt 6\n";
        m_out.flush();
        return;
    }
    const QVector<Row> rows = rowsOf(differences);
    QVector<Reading> readings;
    for (Reading reading : allComparedReadings) {
        if (std::any_of(rows.begin(), rows.end(),
                        [reading](const Row &row) { return row.readings[columnOf(reading)]; }))
            readings.append(reading);
    }

    QStringList titles { QStringLiteral("Line:Col"), QStringLiteral("Element"),
                         QStringLiteral("Attribute") };
    QVector<bool> values { false, false, false };
    for (Reading reading : qAsConst(readings)) {
        titles << comparedReadingTitle(reading) + QLatin1String(" Qt 5")
               << comparedReadingTitle(reading) + QLatin1String(" Qt 6");
        values << true << true;
    }
    titles << QStringLiteral("Cause");
    values << false;

    Table table(values);
    table.addRow(titles);
    QStringList codes;
    for (const Row &row : rows) {
        QStringList cells { place(row),
                            row.elementIndex < 0 ? QStringLiteral("(document)") : row.elementName,
                            row.attributeName };
        for (Reading reading : qAsConst(readings)) {
            const PortDifference *difference = row.readings[columnOf(reading)];
            cells << (difference ? cellText(difference->qt5()) : QString())
                  << (difference ? cellText(difference->qt6()) : QString());
        }
        cells << row.codes.join(QLatin1Char(','));
        table.addRow(cells);
        for (const QString &code : row.codes) {
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    table.fit(m_width);
    table.write(m_out);

    m_out << "\\n line feed, \\r carriage return, \\t tab; " << shortenedMark()
          << " shortened; \"\" empty; (none) no such attribute; (read) read where the other Qt "
             "refuses\n";
    for (const PortRuleInfo &info : allPortRules()) {
        if (!codes.contains(info.code))
            continue;
        m_out << info.code << ' ' << info.cause;
        if (!QString(info.advice).isEmpty())
            m_out << "; " << info.advice;
        m_out << '\n';
    }
    m_out.flush();
}

} // namespace XmlLineBreaks
