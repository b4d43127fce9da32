#include "port/porttablewriter.h"

#include "core/showntext.h"
#include "output/columnshare.h"
#include "output/comparisonkey.h"
#include "output/recordswriter.h"
#include "output/textlines.h"
#include "output/valuedisplay.h"
#include "port/portgroups.h"
#include "text/displaywidth.h"

#include <QTextStream>

#include <algorithm>
#include <array>
#include <limits>

namespace XmlLineBreaks {

namespace {

constexpr int gap = 2;
constexpr int widestName = 20;
constexpr int narrowestWidth = 40;
// Continued lines of a cause, an error or a list of places stand out by their indent.
constexpr int continuedIndent = 2;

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

QString placeText(qint64 line, qint64 column)
{
    if (line <= 0)
        return QStringLiteral("?");
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

QString sideTitle(Reading reading, int side)
{
    return QStringLiteral("%1 (Qt %2)").arg(comparedReadingTitle(reading)).arg(side == 0 ? 5 : 6);
}

// A row as it is shown, and the rows that show the same: the same element and attribute
// names, the same values and causes, in other places.
struct ShownRow
{
    QStringList cells; // place, element, attribute, each value, cause
    QVector<int> focus; // of each cell: where its value differs from the other Qt's
    QVector<PortPlace> places; // of every row it stands for, the first one first
};

// The lines of text over the width, each after the first indented.
void writeWrapped(QTextStream &out, const QString &text, int width)
{
    for (const QString &line : wrappedText(text, width, continuedIndent))
        out << line << '\n';
}

class PortTable
{
public:
    PortTable(const QVector<PortDifference> &differences, int width)
        : m_width(qMax(width, narrowestWidth))
    {
        const QVector<Row> rows = rowsOf(differences);
        for (Reading reading : allComparedReadings) {
            if (std::any_of(rows.begin(), rows.end(),
                            [reading](const Row &row) { return row.readings[columnOf(reading)]; }))
                m_readings.append(reading);
        }
        for (const Row &row : rows)
            addRow(row);
    }

    void write(QTextStream &out) const
    {
        const bool records = !writeTable(out);
        if (records)
            writeRecords(out);
        QStringList marks = escapeMarks()
                + QStringList { QString(shortenedMark()) + QStringLiteral(" shortened"),
                                QStringLiteral("\"\" empty"),
                                QStringLiteral("(none) no such attribute"),
                                QStringLiteral("(read) read where the other Qt refuses") };
        if (records)
            marks << QString(continuationMark()) + QStringLiteral(" continued");
        if (std::any_of(m_rows.begin(), m_rows.end(),
                        [](const ShownRow &row) { return row.places.size() > 1; }))
            marks << QStringLiteral("\u00d7N the same in N places");
        writeKey(marks, m_width, out);
        for (const PortRuleInfo &info : allPortRules()) {
            if (!m_codes.contains(info.code))
                continue;
            QString line = QString(info.code) + QLatin1Char(' ') + info.cause;
            if (!QString(info.advice).isEmpty())
                line += QLatin1String("; ") + info.advice;
            writeWrapped(out, line, m_width);
        }
        writeRepeats(out);
        writeRefusals(out);
    }

private:
    QStringList titles() const
    {
        QStringList titles { QStringLiteral("Line:Col"), QStringLiteral("Element"),
                             QStringLiteral("Attribute") };
        for (Reading reading : m_readings)
            titles << sideTitle(reading, 0) << sideTitle(reading, 1);
        titles << QStringLiteral("Cause");
        return titles;
    }

    bool isValueColumn(int column) const
    {
        return column >= 3 && column < 3 + 2 * m_readings.size();
    }

    void addRow(const Row &row)
    {
        QStringList cells { placeText(row.lineNumber, row.columnNumber),
                            row.elementIndex < 0 ? QStringLiteral("(document)") : row.elementName,
                            row.attributeName };
        for (Reading reading : qAsConst(m_readings)) {
            const PortDifference *difference = row.readings[columnOf(reading)];
            cells << (difference ? cellText(difference->qt5()) : QString())
                  << (difference ? cellText(difference->qt6()) : QString());
            if (difference) {
                for (int side = 0; side < 2; ++side) {
                    if (difference->sides[side].state == PortSide::Refused)
                        m_refusals.append({ placeText(row.lineNumber, row.columnNumber),
                                            sideTitle(reading, side),
                                            difference->sides[side].text });
                }
            }
        }
        cells << row.codes.join(QLatin1Char(','));
        QVector<int> focus(cells.size(), 0);
        for (int column = 3; column + 1 < cells.size(); column += 2) {
            const QString &qt5 = cells.at(column);
            const QString &qt6 = cells.at(column + 1);
            int same = 0;
            while (same < qt5.size() && same < qt6.size() && qt5.at(same) == qt6.at(same))
                ++same;
            // Not inside a surrogate pair.
            if (same > 0 && same < qt5.size() && qt5.at(same).isLowSurrogate())
                --same;
            focus[column] = focus[column + 1] = same;
        }
        for (const QString &code : row.codes) {
            if (!m_codes.contains(code))
                m_codes.append(code);
        }
        const PortPlace place { row.lineNumber, row.columnNumber };
        // A refusal is the document's own, never one of many.
        auto same = row.elementIndex < 0
                ? m_rows.end()
                : std::find_if(m_rows.begin(), m_rows.end(), [&cells](const ShownRow &shown) {
                      return shown.cells.mid(1) == cells.mid(1);
                  });
        if (same == m_rows.end())
            m_rows.append({ cells, focus, { place } });
        else
            same->places.append(place);
    }

    QStringList shownCells(const ShownRow &row) const
    {
        QStringList cells = row.cells;
        if (row.places.size() > 1)
            cells.last() += QStringLiteral(" \u00d7%1").arg(row.places.size());
        return cells;
    }

    // One line a row where every title and the start of every value fits; false otherwise.
    bool writeTable(QTextStream &out) const
    {
        const QStringList header = titles();
        const int columns = int(header.size());
        QVector<int> natural(columns, 0);
        for (int column = 0; column < columns; ++column)
            natural[column] = displayWidth(header.at(column));
        QVector<int> widths = natural; // the titles, whole
        for (const ShownRow &row : m_rows) {
            const QStringList cells = shownCells(row);
            for (int column = 0; column < columns; ++column) {
                const int shown = displayedWidth(cells.at(column));
                natural[column] = qMax(natural.at(column), shown);
                if (!isValueColumn(column))
                    widths[column] = qMax(widths.at(column), qMin(shown, widestName));
                else
                    widths[column] =
                            qMax(widths.at(column),
                                 qMin(shown, focusedWidth(cells.at(column), row.focus.at(column))));
            }
        }
        int fixed = gap * (columns - 1);
        QVector<ColumnDemand> demands;
        for (int column = 0; column < columns; ++column) {
            if (isValueColumn(column))
                demands.append({ widths.at(column), natural.at(column), widths.at(column) });
            else
                fixed += widths.at(column);
        }
        int needed = 0;
        for (const ColumnDemand &demand : qAsConst(demands))
            needed += demand.needed;
        if (fixed + needed > m_width)
            return false;
        const QVector<int> shares = shareColumns(demands, m_width - fixed);
        for (int column = 3, share = 0; column < columns; ++column) {
            if (isValueColumn(column))
                widths[column] = shares.at(share++);
        }
        writeLine(header, QVector<int>(columns, 0), widths, out);
        for (const ShownRow &row : m_rows)
            writeLine(shownCells(row), row.focus, widths, out);
        return true;
    }

    static void writeLine(const QStringList &cells, const QVector<int> &focus,
                          const QVector<int> &widths, QTextStream &out)
    {
        QString pending; // spaces are written only before something that follows them
        QString line;
        for (int column = 0; column < cells.size(); ++column) {
            const DisplayedValue shown =
                    displayValue(cells.at(column), widths.at(column), focus.at(column));
            if (!shown.text.isEmpty()) {
                line += pending + shown.text;
                pending.clear();
            }
            pending += QString(qMax(0, widths.at(column) - shown.width), QLatin1Char(' '));
            if (column + 1 < cells.size())
                pending += QString(gap, QLatin1Char(' '));
        }
        out << line << '\n';
    }

    // A block a row: its place and names, then each value that differs on lines of its own.
    void writeRecords(QTextStream &out) const
    {
        const QStringList header = titles();
        int labelWidth = 0;
        for (int column = 3; column < header.size() - 1; ++column)
            labelWidth = qMax(labelWidth, displayWidth(header.at(column)));
        const int valueWidth = m_width - labelWidth - gap;
        for (const ShownRow &row : m_rows) {
            const QStringList cells = shownCells(row);
            QStringList heading { cells.at(0), shownText(cells.at(1)) };
            if (!cells.at(2).isEmpty())
                heading << shownText(cells.at(2));
            heading << cells.last();
            writeWrapped(out, QStringLiteral("-[ %1 ]").arg(heading.join(QStringLiteral("  "))),
                         m_width);
            for (int column = 3; column < cells.size() - 1; ++column) {
                if (cells.at(column).isEmpty())
                    continue;
                const QString &title = header.at(column);
                const QStringList lines = wrappedValue(cells.at(column), valueWidth);
                out << title << QString(labelWidth - displayWidth(title) + gap, QLatin1Char(' '))
                    << lines.at(0) << '\n';
                for (int i = 1; i < lines.size(); ++i)
                    out << QString(labelWidth, QLatin1Char(' ')) << continuationMark() << ' '
                        << lines.at(i) << '\n';
            }
        }
    }

    void writeRepeats(QTextStream &out) const
    {
        for (const ShownRow &row : m_rows) {
            if (row.places.size() < 2)
                continue;
            QStringList places;
            for (int i = 0; i < row.places.size() && i < shownPlaces; ++i)
                places << placeText(row.places.at(i).line, row.places.at(i).column);
            QString text = QStringLiteral("%1 \u00d7%2: element %3, attribute %4, at %5")
                                   .arg(row.cells.last())
                                   .arg(row.places.size())
                                   .arg(shownText(row.cells.at(1)), shownText(row.cells.at(2)),
                                        places.join(QStringLiteral(", ")));
            if (row.places.size() > shownPlaces)
                text += QStringLiteral(" and %1 more").arg(row.places.size() - shownPlaces);
            writeWrapped(out, text, m_width);
        }
    }

    // Each refusal's error in full, as the reader gave it.
    void writeRefusals(QTextStream &out) const
    {
        for (const Refusal &refusal : m_refusals) {
            writeWrapped(
                    out,
                    QStringLiteral("%1 %2: %3")
                            .arg(refusal.place, refusal.title,
                                 displayValue(refusal.error, std::numeric_limits<int>::max()).text),
                    m_width);
        }
    }

    struct Refusal
    {
        QString place;
        QString title;
        QString error;
    };

    const int m_width;
    QVector<Reading> m_readings;
    QVector<ShownRow> m_rows;
    QStringList m_codes;
    QVector<Refusal> m_refusals;
};

} // namespace

void PortTableWriter::write(const QString &displayName, const QVector<PortDifference> &differences)
{
    if (!m_first)
        m_out << '\n';
    m_first = false;
    writeWrapped(m_out, shownText(displayName), qMax(m_width, narrowestWidth));
    if (differences.isEmpty()) {
        writeWrapped(m_out, QStringLiteral("no differences between Qt 5 and Qt 6"),
                     qMax(m_width, narrowestWidth));
        m_out.flush();
        return;
    }
    PortTable(differences, m_width).write(m_out);
    m_out.flush();
}

} // namespace XmlLineBreaks
