/*
 * Lays a comparison out as a table with a line per row, or hands it over to be written as records
 * when the style asks for them or when, under the automatic layout, the table would cut a name or
 * hide a difference. One pass over the rows gathers what the columns need, the width is shared out
 * accordingly, and a second pass checks the result against the rows. Writing builds the cells once
 * more with the same function, so what was measured is what is written.
 */
#include "output/tablewriter.h"

#include "output/columnshare.h"
#include "output/comparedrows.h"
#include "output/comparisonkey.h"
#include "output/recordswriter.h"
#include "output/textlines.h"
#include "output/valuedisplay.h"
#include "text/displaywidth.h"

#include <QTextStream>

namespace XmlLineBreaks {

namespace {

const QString positionTitle = QStringLiteral("Line:Col");
const QString elementTitle = QStringLiteral("Element");
const QString attributeTitle = QStringLiteral("Attribute");
// An error's cell needs no more than its start: the whole error follows the key.
constexpr int errorCellNeed = 2;
// The narrowest a name's column becomes to leave the readings' titles whole.
constexpr int namesGiveWayTo = 4;

struct TableCell
{
    QString text;
    Tone tone = Tone::Plain;
    int focus = 0; // where the text differs from its neighbours: the part kept where it is cut
    bool value = false; // a reading's value, which need show no more than its focus
};

// Measuring is done in the constructor, so fits() and write() depend on no order between them. The
// rows and the style are held by reference and must outlive the writer.
class TableWriter
{
public:
    TableWriter(const ComparedRows &rows, const TableStyle &style)
        : m_rows(rows), m_style(style), m_width(qMax(style.width, minimumTableWidth))
    {
        measure();
    }

    // Every row shows where its values differ, and every name whole.
    bool fits() const { return m_fits; }

    void write(QTextStream &out) const
    {
        writeFileName(m_rows.comparison(), m_width, m_style.color, out);
        QVector<TableCell> header;
        for (const QString &title : columnTitles())
            header.append({ title, Tone::Header });
        // Titles are cut and padded like the rows, so they stay above their columns even where a
        // column is narrower than its title.
        writeLine(header, out);
        for (int row = 0; row < m_rows.count(); ++row)
            writeLine(cells(row), out);
        QStringList marks = escapeMarks()
                + QStringList { agreeingMark() + QStringLiteral(" as the column to its left"),
                                QString(shortenedMark()) + QStringLiteral(" shortened"),
                                absentMark() + QStringLiteral(" no such attribute"),
                                QStringLiteral("\"\" empty") };
        if (m_rows.hasNamespaceDeclarations())
            marks << namespaceDeclarationKey();
        writeKey(marks, m_width, out);
        writeErrors(m_rows.comparison(), m_width, m_style.color, out);
    }

private:
    // One cell per column, in the order of columnTitles(). Widths are matched to cells by index,
    // so a column added here must also be added there and counted in measure().
    QVector<TableCell> cells(int row) const
    {
        QVector<TableCell> cells;
        if (const ComparedElement *element = m_rows.element(row)) {
            cells.append({ positionText(*element) });
            cells.append({ element->name, Tone::Plain, m_rows.elementNameFocus(row) });
            if (m_style.showAttributes)
                cells.append({ m_rows.attribute(row)->name, Tone::Plain,
                               m_rows.attributeNameFocus(row) });
        } else {
            // Empty cells hold the places of the position and the attribute, so that the readings
            // stay in their own columns.
            cells.append(TableCell());
            cells.append({ endLabel(), Tone::Dim });
            if (m_style.showAttributes)
                cells.append(TableCell());
        }
        for (Reading reading : allComparedReadings) {
            const RowCell cell = m_rows.cell(row, reading);
            switch (cell.kind) {
            case RowCell::NotReported:
                cells.append(TableCell());
                break;
            case RowCell::Agrees:
            case RowCell::Absent:
            case RowCell::NamespaceDeclaration:
                cells.append({ cell.text, Tone::Dim });
                break;
            case RowCell::Value:
                cells.append({ cell.text, Tone::Plain, cell.focus, true });
                break;
            case RowCell::Error:
                cells.append({ errorMark() + cell.text, Tone::Error });
                break;
            }
        }
        return cells;
    }

    // What a cell must have, and what it takes when whole. A value of 40 letters with its focus in
    // the middle needs 9 columns: the letter at the focus, three on either side and two marks.
    // Names and positions need their natural width, so cutting one means that the table does not
    // fit.
    static ColumnDemand demandOf(const TableCell &cell)
    {
        const int natural = displayedWidth(cell.text);
        if (cell.value)
            return { qMin(natural, focusedWidth(cell.text, cell.focus)), natural };
        if (cell.tone == Tone::Error)
            return { qMin(natural, errorCellNeed), natural };
        return { natural, natural };
    }

    void measure()
    {
        const int nameColumns = m_style.showAttributes ? 3 : 2;
        const int columnCount = nameColumns + comparedReadingCount;
        QVector<ColumnDemand> demands(columnCount, ColumnDemand());
        const QStringList titles = columnTitles();
        for (int column = 0; column < columnCount; ++column) {
            const int title = displayWidth(titles.at(column));
            // Values are cut before the titles are: a row whose value needs more than the
            // title leaves makes the table records.
            demands[column] = { title, title, title };
        }
        for (int row = 0; row < m_rows.count(); ++row) {
            const QVector<TableCell> line = cells(row);
            for (int column = 0; column < columnCount; ++column) {
                const ColumnDemand cell = demandOf(line.at(column));
                ColumnDemand &demand = demands[column];
                // The most demanding row decides for the whole column, with the title as the
                // least.
                demand.needed = qMax(demand.needed, cell.needed);
                demand.natural = qMax(demand.natural, cell.natural);
            }
        }
        // Must come before rowsFit(), which reads the widths set here.
        share(demands, nameColumns);
        m_fits = rowsFit(demands);
    }

    // Every column has what it needs, and every value shows where it differs.
    bool rowsFit(const QVector<ColumnDemand> &demands) const
    {
        for (int column = 0; column < demands.size(); ++column) {
            // Names are capped in share() but need their whole width here: at width 80 an element
            // name of 25 columns gets at most 20, so the table does not fit.
            if (m_widths.at(column) < demands.at(column).needed)
                return false;
        }
        for (int row = 0; row < m_rows.count(); ++row) {
            const QVector<TableCell> line = cells(row);
            for (int column = 0; column < line.size(); ++column) {
                const TableCell &cell = line.at(column);
                // Asks the function that writeLine() cuts with, at the same width and focus, so
                // the answer holds for the written line.
                if (cell.value
                    && !displayValue(cell.text, m_widths.at(column), cell.focus).showsFocus)
                    return false;
            }
        }
        return true;
    }

    QStringList columnTitles() const
    {
        QStringList titles { positionTitle, elementTitle };
        if (m_style.showAttributes)
            titles.append(attributeTitle);
        for (Reading reading : allComparedReadings)
            titles.append(comparedReadingTitle(reading));
        return titles;
    }

    // The position first, whole; the names next, each up to a quarter of the width; the
    // values share what is left. Where the width is too narrow even for that, the separators
    // and then the names give way.
    void share(const QVector<ColumnDemand> &demands, int nameColumns)
    {
        const int columnCount = int(demands.size());
        m_separator = 2;
        // At width 80 a name gets up to 20 columns. Below 32 the floor of 8 takes over: at width
        // 20 a quarter would be only 5.
        const int nameCap = qMax(8, m_width / 4);
        m_widths = QVector<int>(columnCount, 1);
        m_widths[0] = demands.at(0).natural;
        for (int column = 1; column < nameColumns; ++column)
            m_widths[column] = qMin(demands.at(column).natural, nameCap);
        // Worked out afresh from the current widths and separator at each call, so each step below
        // sees what the earlier ones freed. It is negative while the names and separators take
        // more than the width.
        const auto available = [&]() {
            int used = m_separator * (columnCount - 1);
            for (int column = 0; column < nameColumns; ++column)
                used += m_widths.at(column);
            return m_width - used;
        };
        const int valueColumns = columnCount - nameColumns;
        int titles = 0;
        for (int column = nameColumns; column < columnCount; ++column)
            titles += demands.at(column).title;
        if (available() < titles)
            m_separator = 1;
        // The names give way to the readings' titles, the widest first, down to a few
        // columns each (the position stays whole).
        for (;;) {
            int widest = -1;
            for (int column = 1; column < nameColumns; ++column) {
                // On a tie the later column is chosen: of two names at 12 columns the attribute
                // goes to 11 first, then the element follows.
                if (m_widths.at(column) > namesGiveWayTo
                    && (widest < 0 || m_widths.at(column) >= m_widths.at(widest)))
                    widest = column;
            }
            if (widest < 0 || available() >= titles)
                break;
            --m_widths[widest];
        }
        // The last resort, to leave a column for each value. From the last name back to the
        // position, each gives up what is lacking but keeps at least 1: with 5 values and 2
        // columns available, a name of 4 goes to 1 and the loop stops.
        for (int column = nameColumns - 1; column >= 0 && available() < valueColumns; --column)
            m_widths[column] = qMax(1, m_widths.at(column) - (valueColumns - available()));
        const QVector<int> values = shareColumns(demands.mid(nameColumns), available());
        for (int column = 0; column < valueColumns; ++column)
            m_widths[nameColumns + column] = values.at(column);
    }

    void writeLine(const QVector<TableCell> &cells, QTextStream &out) const
    {
        QString pending; // spaces are written only before something that follows them
        for (int column = 0; column < cells.size(); ++column) {
            const int width = m_widths.at(column);
            const TableCell &cell = cells.at(column);
            const DisplayedValue shown = displayValue(cell.text, width, cell.focus);
            if (!shown.text.isEmpty()) {
                out << pending;
                pending.clear();
                writeToned(out, shown.text, cell.tone, m_style.color);
            }
            // Text of 4 columns in a width of 10 leaves 6 spaces pending, and the separator after
            // them; an empty cell leaves its whole width. Later text brings them out, so a line
            // that ends in empty cells has no trailing spaces.
            pending += QString(qMax(0, width - shown.width), QLatin1Char(' '));
            if (column + 1 < cells.size())
                pending += QString(m_separator, QLatin1Char(' '));
        }
        out << '\n';
    }

    const ComparedRows &m_rows;
    const TableStyle &m_style;
    const int m_width;
    QVector<int> m_widths;
    int m_separator = 2;
    bool m_fits = true;
};

} // namespace

void writeTable(const DocumentComparison &comparison, const TableStyle &style, QTextStream &out)
{
    const ComparedRows rows(comparison);
    // Decided before the table is built, since building it walks all the rows to measure them.
    if (style.layout == TableLayout::Records) {
        writeRecords(rows, style, out);
        return;
    }
    const TableWriter table(rows, style);
    // Only the automatic layout turns to records here. When the table was asked for, it is written
    // even if it does not fit, with its cells cut to their columns.
    if (style.layout == TableLayout::Auto && !table.fits())
        writeRecords(rows, style, out);
    else
        table.write(out);
}

} // namespace XmlLineBreaks
