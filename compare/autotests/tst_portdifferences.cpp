#include "port/portdifferences.h"
#include "port/portevidence.h"

#include <QtTest>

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

ReadElement element(qint64 index, const QString &value)
{
    ReadElement read;
    read.index = index;
    read.lineNumber = index + 1;
    read.columnNumber = 1;
    read.name = QStringLiteral("e");
    ReadAttribute attribute;
    attribute.name = QStringLiteral("a");
    attribute.values[columnOf(Reading::Dom)] = { ReadValue::Text, value };
    read.attributes.append(attribute);
    return read;
}

ReadingStop stop(const QString &kind, qint64 afterIndex)
{
    ReadingStop stopped;
    stopped.stopped = true;
    stopped.kind = kind;
    stopped.text = kind == QLatin1String("left out") ? QStringLiteral("not built: deep")
                                                     : QStringLiteral("error at 3:1: bad");
    stopped.lineNumber = kind == QLatin1String("left out") ? 0 : 3;
    stopped.columnNumber = stopped.lineNumber ? 1 : 0;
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
    QTest::newRow("both stopped") << readings({ first }, stop(QStringLiteral("parse"), 0))
                                  << readings({}, stop(QStringLiteral("parse"), -1))
                                  << QStringList();
}

void tst_PortDifferences::differences()
{
    QFETCH(FileReadings, qt5);
    QFETCH(FileReadings, qt6);
    QFETCH(QStringList, expected);

    PortEvidence evidence { QString(), ReadingSelection() };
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
