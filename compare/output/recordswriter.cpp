/*
 * Writes a comparison as blocks, one per row: a heading, then a line per reading with the title
 * padded so that values start in one column. The widths are settled at construction from the
 * widest title; writing then goes row by row and reading by reading straight into the stream.
 * Values wrap at any character that leaves the line full, while headings and errors wrap at word
 * breaks where they can. The key to the marks follows the last block.
 */
#include "output/recordswriter.h"

#include "core/showntext.h"
#include "output/comparisonkey.h"
#include "output/textlines.h"
#include "output/valuedisplay.h"
#include "text/displaywidth.h"

#include <QTextStream>

#include <limits>

namespace XmlLineBreaks {

namespace {

class RecordsWriter
{
public:
    RecordsWriter(const ComparedRows &rows, const TableStyle &style, QTextStream &out)
        : m_rows(rows), m_style(style), m_out(out), m_width(qMax(style.width, minimumTableWidth))
    {
        for (Reading reading : allComparedReadings)
            m_labelWidth = qMax(m_labelWidth, displayWidth(comparedReadingTitle(reading)));
        // The 2 is the gap after the widest title; on continued lines it holds the mark and a
        // space. At width 80 with a widest title of 10 columns, values get 68.
        m_valueWidth = m_width - m_labelWidth - 2;
    }

    void write()
    {
        writeFileName(m_rows.comparison(), m_width, m_style.color, m_out);
        for (int row = 0; row < m_rows.count(); ++row)
            writeRecord(row);
        QStringList marks = escapeMarks()
                + QStringList { agreeingMark() + QStringLiteral(" as the reading above"),
                                absentMark() + QStringLiteral(" no such attribute"),
                                QStringLiteral("\"\" empty"),
                                QString(continuationMark()) + QStringLiteral(" continued") };
        if (m_rows.hasNamespaceDeclarations())
            marks << namespaceDeclarationKey();
        writeKey(marks, m_width, m_out);
    }

private:
    QString heading(int row) const
    {
        // Null for the row after the last element, so the attribute is read only once this is
        // ruled out.
        const ComparedElement *element = m_rows.element(row);
        if (!element)
            return QStringLiteral("-[ %1 ]").arg(endLabel());
        return QStringLiteral("-[ %1  %2  %3 ]")
                .arg(positionText(*element), shownText(element->name),
                     shownText(m_rows.attribute(row)->name));
    }

    void writeRecord(int row)
    {
        // The indent of 3 puts continued lines under the text that follows "-[ ".
        for (const QString &line : wrappedText(heading(row), m_width, 3)) {
            writeToned(m_out, line, Tone::Header, m_style.color);
            m_out << '\n';
        }
        for (Reading reading : allComparedReadings) {
            const RowCell cell = m_rows.cell(row, reading);
            // The row after the last has only the errors of the readings that stopped there.
            if (!m_rows.element(row) && cell.kind != RowCell::Error)
                continue;
            writeReading(reading, cell);
        }
    }

    void writeReading(Reading reading, const RowCell &cell)
    {
        const QString title = comparedReadingTitle(reading);
        writeToned(m_out, title, Tone::Header, m_style.color);
        QStringList lines;
        Tone tone = Tone::Plain;
        switch (cell.kind) {
        case RowCell::NotReported:
            // The title stands alone, without padding that would end the line in spaces.
            m_out << '\n';
            return;
        case RowCell::Agrees:
        case RowCell::Absent:
        case RowCell::NamespaceDeclaration:
            lines = QStringList { cell.text };
            tone = Tone::Dim;
            break;
        case RowCell::Value:
            lines = wrappedValue(cell.text, m_valueWidth);
            break;
        case RowCell::Error:
            // Without a width limit displayValue cuts nothing and only escapes the error. Wrapping
            // comes second, so that it measures the characters that are written.
            lines = wrappedText(
                    displayValue(errorMark() + cell.text, std::numeric_limits<int>::max()).text,
                    m_valueWidth);
            tone = Tone::Error;
            break;
        }
        // A title of 4 columns where the widest has 10 is followed by 8 spaces: the value starts
        // after 12 columns, as it does on continued lines.
        const int pad = m_labelWidth - displayWidth(title) + 2;
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                m_out << '\n' << QString(m_labelWidth, QLatin1Char(' '));
                writeToned(m_out, QString(continuationMark()), Tone::Dim, m_style.color);
                m_out << ' ';
            } else if (!lines.at(0).isEmpty()) {
                m_out << QString(pad, QLatin1Char(' '));
            }
            writeToned(m_out, lines.at(i), tone, m_style.color);
        }
        m_out << '\n';
    }

    const ComparedRows &m_rows;
    const TableStyle &m_style;
    QTextStream &m_out;
    const int m_width;
    int m_labelWidth = 0;
    int m_valueWidth = 0;
};

} // namespace

void writeRecords(const ComparedRows &rows, const TableStyle &style, QTextStream &out)
{
    RecordsWriter(rows, style, out).write();
}

} // namespace XmlLineBreaks
