/*
 * Builds comparisons of made-up documents by hand, without reading any XML, and checks what is
 * laid out from them. A test describes a Document, a grid of values together with the places where
 * readings stop, and comparisonOf() turns it into a DocumentComparison. From there describe()
 * reads single cells through ComparedRows, while tableOf() has writeTable() write the whole text.
 * The cell checks compare every row exactly; the text checks look at line widths, at the first
 * lines of the output and at pieces of a row.
 */
#include "output/comparedrows.h"
#include "output/tablewriter.h"
#include "terminalcolumns.h"

#include <QtTest>

using namespace XmlLineBreaks;

// The rows the table and the records show, and how they are laid out: what each cell says,
// that every line fits the width in terminal columns, and that a shortened value still shows
// where it differs.
class tst_TableLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot named with _data first, then the slot of the same name once for each
    // row that was added. The names of a pair must stay matched, or QFETCH() finds no data.
    void cells_data();
    void cells();
    void linesFit_data();
    void linesFit();
    void showsDifferences_data();
    void showsDifferences();
    void controlCharacters();
    void titles_data();
    void titles();
};

namespace {

using Values = QVector<ComparedValue>; // one per reading, in column order

// Neither present nor absent: the reading says nothing about the attribute, and its cell is blank
// unless the reading's error goes there.
const ComparedValue notReported {};
// The reading has the element but not this attribute. Unlike a blank, that is a result the next
// column can agree with.
const ComparedValue absent { ComparedValue::Absent, QString() };
ComparedValue present(const QString &text)
{
    return { ComparedValue::Present, text };
}

// One element per row of values, at lines 1, 2, ...; a reading that stops after element
// stopsAfter (-1: before the first) carries an error.
struct Document
{
    QVector<Values> rows;
    // Parentheses, not braces, after the type: braces would make a list of two numbers instead of
    // one -2 per reading. A test that assigns its own list must also give one entry per reading,
    // as comparisonOf() reads it with at().
    QVector<int> stopsAfter = QVector<int>(comparedReadingCount, -2); // -2: does not stop
    QString attributeName = QStringLiteral("TEXT");
};

// Gives every row an element with a single attribute, so that row n of the grid is also row n of
// the result. Element indices and lines count from 1, while stopsAfter counts rows from 0.
DocumentComparison comparisonOf(const Document &document)
{
    DocumentComparison comparison;
    comparison.displayName = QStringLiteral("test.xml");
    for (int row = 0; row < document.rows.size(); ++row) {
        ComparedElement element;
        element.elementIndex = row + 1;
        element.lineNumber = row + 1;
        element.columnNumber = 1;
        element.name = QStringLiteral("VALID_ELEMENT");
        ComparedAttribute attribute;
        attribute.name = document.attributeName;
        // value() rather than at(): a row with fewer values than there are readings leaves the
        // rest as notReported.
        for (int reading = 0; reading < comparedReadingCount; ++reading)
            attribute.values[size_t(reading)] = document.rows.at(row).value(reading);
        element.attributes.append(attribute);
        comparison.elements.append(element);
    }
    for (int reading = 0; reading < comparedReadingCount; ++reading) {
        const int stop = document.stopsAfter.at(reading);
        // From a row counted from 0 to an element index counted from 1: stopsAfter { 1, -2, -2, 1,
        // -1 } gives 2, -1, -1, 2, -1. A reading that stops before the first element has the same
        // -1 as one that does not stop; only the failure set below tells them apart.
        comparison.lastElementIndices[size_t(reading)] = stop >= 0 ? stop + 1 : -1;
        if (stop >= -1) {
            comparison.ends[size_t(reading)] = ReadingEnd::failedWith(
                    ReadingFailure::ParseError, QStringLiteral("broken"), 9, 9);
        }
    }
    return comparison;
}

// A row's cells as a line: "kind:text" per reading, "|" between.
QString describe(const ComparedRows &rows, int row)
{
    QStringList cells;
    for (Reading reading : allComparedReadings) {
        const RowCell cell = rows.cell(row, reading);
        // Indexed by the cell's kind, so the names must stand in the order of RowCell's
        // enumerators. A kind added there needs its name here at the same place, or the lookup
        // gives a wrong name or runs past the end.
        static const char *const kinds[] = { "blank", "agrees", "absent",
                                             "value", "error",  "namespace" };
        cells.append(QString::fromLatin1(kinds[cell.kind])
                     + (cell.kind == RowCell::Value ? QLatin1Char(':') + cell.text : QString()));
    }
    return cells.join(QLatin1Char('|'));
}

// The text starts with the document's name on a line of its own. In the table layout the titles
// follow, from "Line:Col", and then the rows, so tests that split the text find these at 0, 1 and
// from 2.
QString tableOf(const DocumentComparison &comparison, int width, TableLayout layout,
                bool showAttributes = true)
{
    QString text;
    QTextStream out(&text);
    TableStyle style;
    style.width = width;
    style.layout = layout;
    style.showAttributes = showAttributes;
    writeTable(comparison, style, out);
    out.flush();
    return text;
}

} // namespace

// Qt needs these to carry the types in test columns. They must stand outside any namespace and
// before the first addColumn() that uses them. ComparedValue is no column itself, but declaring it
// lets Qt handle Values, a QVector of it.
Q_DECLARE_METATYPE(ComparedValue)
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(DocumentComparison)
Q_DECLARE_METATYPE(TableLayout)

void tst_TableLayout::cells_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<QStringList>("expected"); // a line per row, as describe() gives it

    const ComparedValue empty = present(QString());
    // An attribute with an empty value is not a missing one: it shows as a pair of quotes. The
    // third cell agrees with the absence to its left, and the fourth starts a new value because it
    // differs from that absence.
    Document emptyBesideAbsent;
    emptyBesideAbsent.rows = { { empty, absent, absent, empty, empty } };
    QTest::newRow("empty beside absent")
            << emptyBesideAbsent
            << QStringList { QStringLiteral("value:\"\"|absent|agrees|value:\"\"|agrees") };
    // Text that could be taken for one of the table's own marks is put in quotes, so a value "="
    // does not look like agreement. Ordinary text, such as the "a" of the next case, has none.
    Document marks;
    marks.rows = { { present(QStringLiteral("=")), present(QStringLiteral("(none)")),
                     present(QStringLiteral("! x")), present(QStringLiteral("(end)")),
                     notReported } };
    QTest::newRow("values that read like marks")
            << marks
            << QStringList { QStringLiteral(
                       "value:\"=\"|value:\"(none)\"|value:\"! x\"|value:\"(end)\"|blank") };
    // Agreement is with the column to the left only: not across a blank.
    Document gap;
    gap.rows = { { present(QStringLiteral("a")), notReported, present(QStringLiteral("a")),
                   present(QStringLiteral("a")), notReported } };
    QTest::newRow("agreement across a blank")
            << gap << QStringList { QStringLiteral("value:a|blank|value:a|agrees|blank") };
    // Stopped after the last value: the value stays, the error is on the row after it.
    Document endError;
    endError.rows = { { present(QStringLiteral("a")), present(QStringLiteral("a")),
                        present(QStringLiteral("a")), present(QStringLiteral("a")), notReported },
                      { present(QStringLiteral("b")), present(QStringLiteral("b")),
                        present(QStringLiteral("b")), present(QStringLiteral("b")), notReported } };
    // Two readings stop after the second element, which is the last, so their errors need a third
    // row that belongs to no element. The last reading stops before the first element: its error
    // stands in the first row and its later cells are blank.
    endError.stopsAfter = { 1, -2, -2, 1, -1 };
    QTest::newRow("errors after the last value and before the first")
            << endError
            << QStringList { QStringLiteral("value:a|agrees|agrees|agrees|error"),
                             QStringLiteral("value:b|agrees|agrees|agrees|blank"),
                             QStringLiteral("error|blank|blank|error|blank") };
    // Stopped in the middle: values before it kept, none after it, and nothing agrees with
    // the error.
    Document middle = endError;
    // The grid still holds a "b" for the second reading in the second row, but that reading
    // stopped after the first element, so the error takes the cell. The third reading then has to
    // repeat its "b". There is a next element to hold the error, so no row is added.
    middle.stopsAfter = { -2, 0, -2, -2, -2 };
    middle.rows[1][4] = present(QStringLiteral("b"));
    // The DOM alone reports a namespace declaration among the attributes: the others' cells
    // say so, instead of that they have no such attribute.
    for (const QString &name : { QStringLiteral("xmlns"), QStringLiteral("xmlns:xlink") }) {
        Document declaration;
        declaration.attributeName = name;
        declaration.rows = { { absent, absent, absent, absent,
                               present(QStringLiteral("http://www.w3.org/2000/svg")) } };
        QTest::addRow("namespace declaration %s", qPrintable(name))
                << declaration
                << QStringList { QStringLiteral(
                           "namespace|agrees|agrees|agrees|value:http://www.w3.org/2000/svg") };
    }
    // Starts with "xmlns" but has no colon after it, so it is an ordinary attribute and its
    // absence is shown as such. A check of the prefix alone would fail here.
    Document notDeclaration;
    notDeclaration.attributeName = QStringLiteral("xmlnsx");
    notDeclaration.rows = { { absent, absent, absent, absent, present(QStringLiteral("v")) } };
    QTest::newRow("an attribute that starts as a declaration")
            << notDeclaration
            << QStringList { QStringLiteral("absent|agrees|agrees|agrees|value:v") };
    QTest::newRow("error in the middle")
            << middle
            << QStringList { QStringLiteral("value:a|agrees|agrees|agrees|blank"),
                             QStringLiteral("value:b|error|value:b|agrees|agrees") };
}

void tst_TableLayout::cells()
{
    QFETCH(Document, document);
    QFETCH(QStringList, expected);

    const DocumentComparison comparison = comparisonOf(document);
    const ComparedRows rows(comparison);
    QStringList described;
    // The rows are counted by ComparedRows, not by the document, as an error after the last
    // element adds one.
    for (int row = 0; row < rows.count(); ++row)
        described.append(describe(rows, row));
    QCOMPARE(described, expected);
}

void tst_TableLayout::linesFit_data()
{
    QTest::addColumn<DocumentComparison>("comparison");

    // Characters of two columns each, the emoji also of two UTF-16 units, so that counting units
    // or characters instead of columns gives lines that are too wide.
    const QString wide = QString::fromUtf8("日本語の😀テキスト");
    // The same accented letter three times, once from UTF-8 bytes and twice from escapes. Repeated
    // 20 times below, it is 120 units but only 60 columns.
    const QString combining = QString::fromUtf8("e\xCC\x81") + QStringLiteral("e\u0301e\u0301");
    // 49 characters four times, 196 in all, which is more than the widest line tried (160). The
    // values made from it must therefore be cut at every width.
    const QString longValue =
            QStringLiteral("a value longer than any line, that differs late: ").repeated(4);
    Document document;
    document.rows = {
        { present(wide + QStringLiteral("\n") + wide), present(wide + QLatin1Char(' ') + wide),
          absent, present(combining.repeated(20)), present(QStringLiteral("\x01\x02\x03")) },
        { present(longValue + QLatin1Char('x')), present(longValue + QLatin1Char('y')),
          present(longValue), notReported, present(QString()) },
        { present(QString::fromUtf8("שלום\nעולם")), present(QString::fromUtf8("שלום עולם")),
          present(QStringLiteral("\\\\\\")), absent, present(QStringLiteral("=")) },
    };
    // Errors from three readings, each stopping at a different place, so that messages as well as
    // values have to fit.
    document.stopsAfter = { -2, 1, -2, 0, -1 };
    document.attributeName = QStringLiteral("inkscape:window-maximized-for-a-long-while");
    QTest::newRow("scripts, errors, long names") << comparisonOf(document);
    Document ascii;
    // The values alternate between a line feed and a space, so the second and fourth cells start a
    // value anew while the third and fifth agree with their left neighbour.
    ascii.rows = { { present(QStringLiteral("first line\nsecond line")),
                     present(QStringLiteral("first line second line")),
                     present(QStringLiteral("first line second line")),
                     present(QStringLiteral("first line\nsecond line")),
                     present(QStringLiteral("first line\nsecond line")) } };
    QTest::newRow("demo row") << comparisonOf(ascii);
}

void tst_TableLayout::linesFit()
{
    QFETCH(DocumentComparison, comparison);

    // Below the narrowest width, lines are as long as at that width.
    for (int width = 1; width <= 160; ++width) {
        // Each layout is asked for by name: Auto would pick one of them and leave the other
        // unchecked at that width.
        for (TableLayout layout : { TableLayout::Table, TableLayout::Records }) {
            const QString text = tableOf(comparison, width, layout);
            const QStringList wide = linesWiderThan(text, qMax(width, minimumTableWidth));
            QVERIFY2(wide.isEmpty(),
                     qPrintable(QStringLiteral("at %1 columns, layout %2:\n%3")
                                        .arg(width)
                                        .arg(int(layout))
                                        .arg(wide.join(QLatin1Char('\n')))));
        }
    }
}

void tst_TableLayout::showsDifferences_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("shown"); // text each value's cell holds

    // Coordinates that agree for long and differ at their end, as in drawings.
    const QString path = QStringLiteral("m 548.062,459.1 c 0.5,1.5 -2.25,3.75 12.5,8.25 z");
    // The third character from the end is the last digit of "8.25", which becomes "8.29". The
    // values are 48 characters long, so four of them would need 192 columns and have to be cut at
    // 80, and a cut that kept their beginnings would show four equal cells.
    QString other = path;
    other[other.size() - 3] = QLatin1Char('9');
    QTest::newRow("differ late") << Values { present(path), present(other), present(path),
                                             present(other), notReported }
                                 << 80
                                 << QStringList { QStringLiteral("8.25"), QStringLiteral("8.29"),
                                                  QStringLiteral("8.25"), QStringLiteral("8.29") };
    // Past 80 columns: at 80 the readings' titles, kept whole, leave too little for the values.
    QTest::newRow("a line break at 90")
            << Values { present(QStringLiteral("first line\nsecond line")),
                        present(QStringLiteral("first line second line")),
                        present(QStringLiteral("first line second line")),
                        present(QStringLiteral("first line\r\nsecond line")),
                        present(QStringLiteral("first line\nsecond line")) }
            << 90
            << QStringList { QStringLiteral("e\\ns"), QStringLiteral("e s"),
                             QStringLiteral("e\\r\\ns"), QStringLiteral("e\\ns") };
}

void tst_TableLayout::showsDifferences()
{
    QFETCH(Values, values);
    QFETCH(int, width);
    QFETCH(QStringList, shown);

    Document document;
    document.rows = { values };
    const QString table = tableOf(comparisonOf(document), width, TableLayout::Auto, false);
    const QStringList lines = table.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 2 && lines.at(1).startsWith(QLatin1String("Line:Col")),
             qPrintable(table));
    for (const QString &text : shown)
        QVERIFY2(lines.at(2).contains(text), qPrintable(text + QLatin1Char('\n') + table));
}

// A file's name and a reader's message reach the terminal with their control characters
// escaped, in either layout.
void tst_TableLayout::controlCharacters()
{
    Document document;
    document.rows = { { present(QStringLiteral("a\x1b[2Jb")), present(QStringLiteral("a")),
                        present(QStringLiteral("a")), present(QStringLiteral("a")), notReported } };
    // The last reading fails before its first element, which puts its message into the output. The
    // message is replaced below, so this entry and Reading::Dom must name the same reading.
    document.stopsAfter = { -2, -2, -2, -2, -1 };
    DocumentComparison comparison = comparisonOf(document);
    comparison.displayName = QStringLiteral("odd\x1b]0;title\x07\nname.xml");
    comparison.ends[size_t(Reading::Dom)].message = QStringLiteral("got '\r' and '\x1b'");
    for (TableLayout layout : { TableLayout::Table, TableLayout::Records }) {
        const QString text = tableOf(comparison, 80, layout);
        // The line feed is not looked for, as the output's own lines end with it. That the one
        // inside the name is escaped shows in the next check, where the name stays on a single
        // line.
        QVERIFY2(!text.contains(QChar(0x1b)) && !text.contains(QChar(0x07))
                         && !text.contains(QLatin1Char('\r')),
                 qPrintable(text));
        QVERIFY2(text.startsWith(QLatin1String("odd\\u001b]0;title\\u0007\\nname.xml\n")),
                 qPrintable(text));
    }
}

void tst_TableLayout::titles_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<TableLayout>("layout");
    QTest::addColumn<QString>("value"); // every reading's

    // 57 characters. With the last reading's extra "x", the two cells that hold text want 57 + 58
    // = 115 columns, which at 120 leaves 5 for all the rest, so the values cannot stand whole in a
    // table at any of these widths.
    const QString path =
            QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.5");
    for (int width : { 60, 80, 120 }) {
        QTest::addRow("%d columns", width) << width << TableLayout::Auto << path;
        QTest::addRow("%d columns, a table asked for", width)
                << width << TableLayout::Table << path;
    }
}

// The readings' titles stay whole where the table is laid out: the values are cut first, and
// where even that does not leave them room, the rows are records.
void tst_TableLayout::titles()
{
    QFETCH(int, width);
    QFETCH(TableLayout, layout);
    QFETCH(QString, value);

    Document document;
    document.rows = { { present(value), present(value), present(value), present(value),
                        present(value + QLatin1Char('x')) } };
    const QString text = tableOf(comparisonOf(document), width, layout);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 2, qPrintable(text));
    // No line of titles means the rows became records. That is accepted only where the layout was
    // left to Auto; a table that was asked for must stay one.
    if (!lines.at(1).startsWith(QLatin1String("Line:Col"))) {
        QVERIFY2(layout == TableLayout::Auto, qPrintable(text));
        return;
    }
    // A title must have a space or the line's end on both sides, so one that was shortened, or
    // that runs into its neighbour, is not found.
    for (Reading reading : allComparedReadings) {
        const QString title = comparedReadingTitle(reading);
        QVERIFY2(
                lines.at(1).contains(QRegularExpression(QStringLiteral("(^| )%1( |$)").arg(title))),
                qPrintable(title + QLatin1Char('\n') + text));
    }
}

// The class is declared in a .cpp file, so moc's output for it has to be included here, after the
// class.
QTEST_GUILESS_MAIN(tst_TableLayout)
#include "tst_tablelayout.moc"
