/*
 * Sends document comparisons through JSON and back, and checks what returns. A comparison from
 * compareDocument() goes through written() into bytes, parseReadingsJson() turns those into
 * FileReadings, and compareFile() holds each against the comparison it came from. That comparison
 * is itself the expected value, so a wrong comparison that survives the trip unchanged still
 * passes here.
 */
#include "comparison/documentcomparison.h"
#include "conformancesuite.h"
#include "output/jsonwriter.h"
#include "port/readingsjson.h"

#include <QBuffer>
#include <QtTest>

using namespace XmlLineBreaks;

// The port report reads both builds' comparisons back from their JSON, a line at a time: what
// it reads must be what the writer wrote, on every file of the W3C suite read with every
// attribute of every element, a file twice in one document.
class tst_ReadingsJson : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
    void noFiles();
    void failure();
};

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a state is added; until it gets a case, such a state would count as Text.
ReadValue::State stateOf(ComparedValue::State state)
{
    switch (state) {
    case ComparedValue::NotReported:
        return ReadValue::Missing;
    case ComparedValue::Absent:
        return ReadValue::Null;
    case ComparedValue::Present:
        break;
    }
    return ReadValue::Text;
}

// The same comparison is written the given number of times into one document. With 0, write() is
// not called, and the bytes are what the writer's construction and destruction alone produce.
QByteArray written(const DocumentComparison &comparison, int times)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer must be destroyed before the buffer is read, so that whatever its destructor
        // writes is in the result.
        JsonWriter writer(buffer);
        for (int i = 0; i < times; ++i)
            writer.write(comparison);
    }
    return buffer.data();
}

// A failing QCOMPARE returns from this function only, not from the test that called it.
void compareFile(const DocumentComparison &comparison, const FileReadings &read)
{
    QCOMPARE(read.path, comparison.displayName);
    for (Reading reading : allComparedReadings) {
        const ReadingEnd &end = comparison.end(reading);
        const ReadingStop &stop = read.stops[columnOf(reading)];
        QCOMPARE(stop.stopped, end.failed);
        // The details of a stop are compared only for a reading that failed.
        if (!end.failed)
            continue;
        QCOMPARE(stop.text, failureText(end));
        QCOMPARE(stop.kind, failureKind(end.failure));
        QCOMPARE(stop.lineNumber, end.lineNumber);
        QCOMPARE(stop.columnNumber, end.columnNumber);
        QCOMPARE(stop.afterIndex, comparison.lastElementIndex(reading));
    }
    // This size check, like the one for attributes below, also guards the loop after it: a
    // mismatch returns before at() could run past the shorter list.
    QCOMPARE(read.elements.size(), comparison.elements.size());
    for (int i = 0; i < comparison.elements.size(); ++i) {
        const ComparedElement &element = comparison.elements.at(i);
        const ReadElement &readElement = read.elements.at(i);
        QCOMPARE(readElement.index, element.elementIndex);
        QCOMPARE(readElement.lineNumber, element.lineNumber);
        QCOMPARE(readElement.columnNumber, element.lineNumber > 0 ? element.columnNumber : 0);
        QCOMPARE(readElement.name, element.name);
        QCOMPARE(readElement.attributes.size(), element.attributes.size());
        for (int a = 0; a < element.attributes.size(); ++a) {
            const ComparedAttribute &attribute = element.attributes.at(a);
            QCOMPARE(readElement.attributes.at(a).name, attribute.name);
            for (Reading reading : allComparedReadings) {
                const ComparedValue &value = attribute.values[columnOf(reading)];
                const ReadValue &readValue = readElement.attributes.at(a).values[columnOf(reading)];
                // The text alone could not tell an absent value from a present but empty one, as
                // QCOMPARE takes a null and an empty QString as equal.
                QCOMPARE(readValue.state, stateOf(value.state));
                QCOMPARE(readValue.text, value.value);
            }
        }
    }
}

} // namespace

void tst_ReadingsJson::corpus_data()
{
    REQUIRE_CONFORMANCE_SUITE();
    // corpus() fetches a column called path, so the rows added here must supply it.
    ConformanceSuite::addRows();
}

void tst_ReadingsJson::corpus()
{
    QFETCH(QString, path);
    ReadingSelection everything;
    everything.allElements = true;
    everything.allAttributes = true;
    const DocumentComparison comparison = compareDocument(path, path, everything);
    const ReadingsJson read = parseReadingsJson(written(comparison, 2));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.files.size(), 2);
    for (const FileReadings &file : read.files) {
        compareFile(comparison, file);
        // Stops at the first file that differs, so that a second mismatch is not reported on top
        // of it.
        if (QTest::currentTestFailed())
            return;
    }
}

// With no file to write, the document is two lines; on one line it reads too.
void tst_ReadingsJson::noFiles()
{
    for (const QByteArray &json :
         { written(DocumentComparison(), 0), QByteArray("{\"version\":1,\"files\":[]}\n") }) {
        const ReadingsJson read = parseReadingsJson(json);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.files.size(), 0);
    }
}

// A comparison that failed reads back as the failure, with nothing read of the file.
void tst_ReadingsJson::failure()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    {
        // The inner scope closes the file, which flushes it to disk before compareDocument() opens
        // it by path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 40000 references to an entity of 4000 characters make a value of 160 million characters
        // from a file of about 124 KB, and the test relies on the comparison failing on that.
        const QByteArray e = "<!ENTITY e \"" + QByteArray(4000, 'x') + "\">";
        QVERIFY(file.write("<!DOCTYPE r [" + e + "]>\n<r><e a=\""
                           + QByteArray("&e;").repeated(40000) + "\"/></r>\n")
                > 0);
    }
    const DocumentComparison comparison = compareDocument(path, path, ReadingSelection());
    // Must hold before the loop below, which dereferences the failure for its message.
    QVERIFY(comparison.failure);
    const ReadingsJson read = parseReadingsJson(written(comparison, 2));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.files.size(), 2);
    for (const FileReadings &file : read.files) {
        QCOMPARE(file.failure, comparison.failure->message());
        compareFile(comparison, file);
    }
    // The counterpart: a comparison without a failure must read back with an empty failure text.
    QVERIFY(parseReadingsJson(written(DocumentComparison(), 1))
                    .files.constFirst()
                    .failure.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ReadingsJson)
#include "tst_readingsjson.moc"
