#include "port/portdifferences.h"
#include "port/portevidence.h"

#include <QtTest>

#include <QTemporaryFile>

using namespace XmlLineBreaks;

Q_DECLARE_METATYPE(FileReadings)

// What the port report makes of the two builds' readings where no Qt of this machine shows it
// on a small document: a DOM one build leaves out for want of stack, a reading that stops, and
// an element only one build reports.
class tst_PortDifferences : public QObject
{
    Q_OBJECT

private slots:
    void differences_data();
    void differences();
};

namespace {

// The element of that index, on the line after it unless placed, with the DOM's value of a.
ReadElement element(qint64 index, const QString &value, qint64 lineNumber = -1,
                    qint64 columnNumber = 1)
{
    ReadElement read;
    read.index = index;
    read.lineNumber = lineNumber < 0 ? index + 1 : lineNumber;
    read.columnNumber = columnNumber;
    read.name = QStringLiteral("e");
    ReadAttribute attribute;
    attribute.name = QStringLiteral("a");
    attribute.values[columnOf(Reading::Dom)] = { ReadValue::Text, value };
    read.attributes.append(attribute);
    return read;
}

ReadingStop stop(const QString &kind, qint64 afterIndex, qint64 columnNumber = 1)
{
    ReadingStop stopped;
    stopped.stopped = true;
    stopped.kind = kind;
    stopped.lineNumber = kind == QLatin1String("left out") ? 0 : 3;
    stopped.columnNumber = stopped.lineNumber ? columnNumber : 0;
    stopped.text = stopped.lineNumber == 0
            ? QStringLiteral("not built: deep")
            : QStringLiteral("error at 3:%1: bad").arg(stopped.columnNumber);
    stopped.afterIndex = afterIndex;
    return stopped;
}

FileReadings readings(const QVector<ReadElement> &elements, const ReadingStop &domStop = {})
{
    FileReadings file;
    file.elements = elements;
    file.stops[columnOf(Reading::Dom)] = domStop;
    return file;
}

} // namespace

void tst_PortDifferences::differences_data()
{
    QTest::addColumn<FileReadings>("qt5");
    QTest::addColumn<FileReadings>("qt6");
    QTest::addColumn<QStringList>("expected"); // "CODE LINE:COLUMN: MESSAGE"

    const ReadElement first = element(0, QStringLiteral("x"));
    const ReadElement second = element(1, QStringLiteral("y"));
    QTest::newRow("DOM left out by one build")
            << readings({}, stop(QStringLiteral("left out"), -1)) << readings({ first })
            << QStringList { "XLP900 0:0: the DOM: Qt 5 does not read the document (not built: "
                             "deep), Qt 6 reads it [XLP900]" };
    // What the stopping reading did not get to is its refusal's, not a difference of its own.
    QTest::newRow("stopped after the first element")
            << readings({ first, second }) << readings({ first }, stop(QStringLiteral("parse"), 0))
            << QStringList { "XLP004 3:1: the DOM: Qt 6 refuses the document (error at 3:1: "
                             "bad), Qt 5 reads it [XLP004]" };
    QTest::newRow("reported by one build only")
            << readings({ first, second }) << readings({ first })
            << QStringList { "XLP900 2:1: the DOM: attribute a of element e: Qt 5 \"y\", Qt 6 "
                             "(none) [XLP900]" };
    QTest::newRow("reported by the Qt 6 build only")
            << readings({ first }) << readings({ first, second })
            << QStringList { "XLP900 2:1: the DOM: attribute a of element e: Qt 5 (none), Qt 6 "
                             "\"y\" [XLP900]" };
    QTest::newRow("placed where only the Qt 6 build knows its place")
            << readings({ element(0, QStringLiteral("x"), 0, 0) })
            << readings({ element(0, QStringLiteral("z"), 4, 7) })
            << QStringList { "XLP900 4:7: the DOM: attribute a of element e: Qt 5 \"x\", Qt 6 "
                             "\"z\" [XLP900]" };
    // A document on one line: a refusal after a difference stands after it.
    QTest::newRow("on one line, in the order of the columns")
            << readings({ element(0, QStringLiteral("x\ny"), 3, 4) })
            << readings({ element(0, QStringLiteral("x y"), 3, 4) },
                        stop(QStringLiteral("parse"), 0, 40))
            << QStringList { "XLP001 3:4: the DOM: attribute a of element e: Qt 5 \"x\\ny\", Qt "
                             "6 \"x y\": Qt 6 reads a literal line break or tab in the value as "
                             "a space [XLP001]",
                             "XLP004 3:40: the DOM: Qt 6 refuses the document (error at 3:40: "
                             "bad), Qt 5 reads it [XLP004]" };
    // A break read as a space is the cause only where a break was there.
    QTest::newRow("a letter read as a space")
            << readings({ element(0, QStringLiteral("ab")) })
            << readings({ element(0, QStringLiteral("a ")) })
            << QStringList { "XLP900 1:1: the DOM: attribute a of element e: Qt 5 \"ab\", Qt 6 "
                             "\"a \" [XLP900]" };
    ReadElement withoutValue = element(0, QString());
    withoutValue.attributes[0].values[columnOf(Reading::Dom)] = { ReadValue::Null, QString() };
    QTest::newRow("an empty value in Qt 5, none in Qt 6")
            << readings({ element(0, QString()) }) << readings({ withoutValue })
            << QStringList { "XLP900 1:1: the DOM: attribute a of element e: Qt 5 \"\", Qt 6 "
                             "(none) [XLP900]" };
    QTest::newRow("both stopped") << readings({ first }, stop(QStringLiteral("parse"), 0))
                                  << readings({}, stop(QStringLiteral("parse"), -1))
                                  << QStringList();
}

void tst_PortDifferences::differences()
{
    QFETCH(FileReadings, qt5);
    QFETCH(FileReadings, qt6);
    QFETCH(QStringList, expected);

    // A file that says nothing of any break or default.
    QTemporaryFile empty;
    QVERIFY(empty.open());
    PortEvidence evidence { empty.fileName(), ReadingSelection() };
    QStringList found;
    for (const PortDifference &difference : findPortDifferences(qt5, qt6, evidence)) {
        found << QStringLiteral("%1 %2:%3: %4")
                         .arg(difference.code())
                         .arg(difference.lineNumber)
                         .arg(difference.columnNumber)
                         .arg(difference.message());
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(tst_PortDifferences)
#include "tst_portdifferences.moc"
