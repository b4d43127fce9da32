#include "comparison/documentcomparison.h"
#include "comparison/domreading.h"
#include "conformancesuite.h"
#include "messagerecorder.h"
#include "src/stackbudget.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace XmlLineBreaks;

// Each reading's values in the comparison are exactly the strings that reading writes in the
// program's log for the same document: on every file of the W3C suite and on documents made to
// hurt a reader. And the DOM is built only where the stack holds it.
class tst_ComparedValues : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
    void hostile_data();
    void hostile();
    void domStack_data();
    void domStack();
    void domManyAttributes_data();
    void domManyAttributes();

private:
    void compareWithLog(const QString &path);
};

namespace {

// The report lines of each reading in the log, in the order it wrote them.
QVector<QStringList> reportLinesByReading(const QStringList &texts)
{
    QVector<QStringList> lines(4);
    const QStringList headers {
        QStringLiteral("\nParsing preprocessed XML with QXmlStreamReader:"),
        QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):"),
        QStringLiteral("\nParsing with QXmlStreamReader:"),
        QStringLiteral("\nParsing with QXmlSimpleReader:"),
    };
    int reading = -1;
    for (const QString &text : texts) {
        const int header = headers.indexOf(text);
        if (header >= 0)
            reading = header;
        // Report lines begin with the quoted element name; Qt's own notices never do.
        else if (reading >= 0 && text.startsWith(QLatin1Char('"')))
            lines[reading].append(text);
    }
    return lines;
}

// The lines the log would hold for the comparison's values of one reading.
QStringList linesOf(const DocumentComparison &comparison, Reading reading)
{
    QStringList lines;
    for (const ComparedElement &element : comparison.elements) {
        for (const ComparedAttribute &attribute : element.attributes) {
            const ComparedValue &value = attribute.values[columnOf(reading)];
            if (value.state == ComparedValue::NotReported)
                continue;
            QString line;
            QDebug(&line) << element.name
                          << (reading == Reading::Replacement ? "TEXT attribute (processed):"
                                                              : "TEXT attribute:")
                          << value.value;
            lines.append(line.chopped(1)); // QDebug ends with a space
        }
    }
    return lines;
}

// The first line where the two differ, briefly: values may be huge.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    for (int line = 0; line < qMin(actual.size(), expected.size()); ++line) {
        if (actual.at(line) != expected.at(line))
            return QStringLiteral("line %1: [%2] instead of [%3]")
                    .arg(line + 1)
                    .arg(actual.at(line).left(80), expected.at(line).left(80));
    }
    if (actual.size() != expected.size())
        return QStringLiteral("%1 lines instead of %2").arg(actual.size()).arg(expected.size());
    return QString();
}

QByteArray utf16LittleEndian(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes.append(char(c.cell()));
        bytes.append(char(c.row()));
    }
    return bytes;
}

} // namespace

void tst_ComparedValues::compareWithLog(const QString &path)
{
    QStringList texts;
    {
        MessageRecorder recorder;
        runReadings(path);
        texts = recorder.texts();
    }
    const QVector<QStringList> logged = reportLinesByReading(texts);
    const DocumentComparison comparison = compareDocument(path, path, ReadingSelection());
    for (Reading reading :
         { Reading::Preprocessed, Reading::Replacement, Reading::Plain, Reading::Simple }) {
        const QString difference =
                firstDifference(linesOf(comparison, reading), logged.at(int(reading)));
        QVERIFY2(difference.isEmpty(),
                 qPrintable(comparedReadingTitle(reading) + QStringLiteral(": ") + difference));
    }
}

void tst_ComparedValues::corpus_data()
{
    REQUIRE_CONFORMANCE_SUITE();
    ConformanceSuite::addRows();
}

void tst_ComparedValues::corpus()
{
    QFETCH(QString, path);
    compareWithLog(path);
}

void tst_ComparedValues::hostile_data()
{
    QTest::addColumn<QByteArray>("document");

    constexpr int levels = 1000 * 1000;
    QTest::newRow("deep, closed") << QByteArray("<a>").repeated(levels)
                    + "<VALID_ELEMENT TEXT=\"deep\"/>" + QByteArray("</a>").repeated(levels);
    QTest::newRow("deep, never closed")
            << "<VALID_ELEMENT TEXT=\"top\">" + QByteArray("<a>").repeated(levels);
    // Entities that expand past the comparison's bound are refused whole (tst_entityexpansion).
    QTest::newRow("huge value") << "<R><VALID_ELEMENT TEXT=\""
                    + QByteArray("0123456\n").repeated(2 * 1024 * 1024) + "\"/></R>";
    QTest::newRow("NUL in a value") << QByteArray("<R><VALID_ELEMENT TEXT=\"a\0b\"/></R>", 34);
    QTest::newRow("not UTF-8") << QByteArray("<R><VALID_ELEMENT TEXT=\"a\xFF\xFE"
                                             "b\"/><VALID_ELEMENT TEXT=\"c\"/></R>");
    QTest::newRow("UTF-16") << utf16LittleEndian(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<R><VALID_ELEMENT TEXT=\"x\ny\"/></R>"));
    QTest::newRow("ISO-8859-1 undeclared")
            << QByteArray("<R><VALID_ELEMENT TEXT=\"gr\xFC\xDF\ne\"/></R>");
    QTest::newRow("prefixed names")
            << QByteArray("<R xmlns:p=\"urn:p\"><p:VALID_ELEMENT TEXT=\"1\"/>"
                          "<VALID_ELEMENT p:TEXT=\"2\" TEXT=\"3\"/></R>");
    QRandomGenerator random(20240601);
    for (int sample = 0; sample < 4; ++sample) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        QTest::addRow("random bytes %d", sample) << "<R><VALID_ELEMENT TEXT=\"" + bytes;
    }
}

void tst_ComparedValues::hostile()
{
    QFETCH(QByteArray, document);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    const QString path = file.path();
    compareWithLog(path);
}

void tst_ComparedValues::domStack_data()
{
    QTest::addColumn<int>("times"); // the depth the plan lets the DOM build
    QTest::addColumn<bool>("built");

    QTest::newRow("as deep as the stack allows") << 1 << true;
    QTest::newRow("twice as deep") << 2 << false;
}

// In a thread with a small stack: the DOM is built as deep as the plan allows, without a crash,
// and left out, with its reason, where it would not fit.
void tst_ComparedValues::domStack()
{
    QFETCH(int, times);
    QFETCH(bool, built);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("deep.xml"));
    DocumentComparison comparison;
    qint64 levels = 0;
    QScopedPointer<QThread> thread(QThread::create([&] {
        // The frames between here and the plan's own take a little; they count against it.
        const qint64 remaining = StackBudget().remainingBytes() - 16 * 1024;
        levels = times * ((remaining - domStackReserve) / domStackBytesPerLevel());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The deepest element counts as a level of its own.
        file.write(QByteArray("<a>").repeated(levels - 1) + "<VALID_ELEMENT TEXT=\"deep\"/>"
                   + QByteArray("</a>").repeated(levels - 1));
        file.close();
        comparison = compareDocument(path, path, ReadingSelection());
    }));
    thread->setStackSize(2 * 1024 * 1024);
    thread->start();
    QVERIFY(thread->wait(120000));

    const ReadingEnd &dom = comparison.end(Reading::Dom);
    QVERIFY2(levels > 100, qPrintable(QString::number(levels)));
    QCOMPARE(dom.failed, !built);
    QCOMPARE(dom.failure == ReadingFailure::LeftOut, !built);
    QCOMPARE(dom.message.isEmpty(), built);
    QVERIFY(!comparison.elements.isEmpty());
    const ComparedElement &deepest = comparison.elements.last();
    QCOMPARE(deepest.attributes.size(), 1);
    const ComparedValue &value = deepest.attributes.first().values[columnOf(Reading::Dom)];
    QCOMPARE(int(value.state), int(built ? ComparedValue::Present : ComparedValue::NotReported));
}

// An element of many attributes has them taken from the DOM another way: every one must still
// come, with its value, as the plain reading has it.
void tst_ComparedValues::domManyAttributes_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("listed by place") << 1000;
    QTest::newRow("taken from the front") << 3000;
}

void tst_ComparedValues::domManyAttributes()
{
    QFETCH(int, count);

    QByteArray document("<R><VALID_ELEMENT");
    for (int i = 0; i < count; ++i)
        document += " A" + QByteArray::number(i) + "=\"v" + QByteArray::number(i) + '"';
    document += "/></R>";
    const TestDocument file(document);
    QVERIFY(file.isValid());
    const QString path = file.path();

    ReadingSelection all;
    all.allAttributes = true;
    const DocumentComparison comparison = compareDocument(path, path, all);
    QCOMPARE(comparison.elements.size(), 1);
    const QVector<ComparedAttribute> &attributes = comparison.elements.first().attributes;
    QCOMPARE(attributes.size(), count);
    for (const ComparedAttribute &attribute : attributes) {
        const ComparedValue &dom = attribute.values[columnOf(Reading::Dom)];
        const ComparedValue &plain = attribute.values[columnOf(Reading::Plain)];
        QCOMPARE(dom.state, ComparedValue::Present);
        QCOMPARE(plain.state, ComparedValue::Present);
        QCOMPARE(dom.value, plain.value);
    }
}

QTEST_GUILESS_MAIN(tst_ComparedValues)
#include "tst_comparedvalues.moc"
