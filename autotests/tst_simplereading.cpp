/*
 * Runs parseWithQXmlSimpleReader over small, wide and very deep documents and compares the
 * recorded messages with the expected lines. Each document goes through a TestDocument, which must
 * be valid before a MessageRecorder is set up and the reading starts. The first two tests read in
 * the test's own thread, while nesting() reads in a thread of a chosen stack size, because the
 * accepted depth depends on that stack.
 */
#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QtTest>

#include <QThread>

// The reading through QXmlSimpleReader and a content handler.
class tst_SimpleReading : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void manyElements_data();
    void manyElements();
    void nesting_data();
    void nesting();
};

namespace {

const QString header = ExpectedLines::header(Reading::Simple);
const QString parseError = ExpectedLines::simpleError();

QString line(const char *name, const char *value)
{
    return ExpectedLines::report(Reading::Simple, name, value);
}

// An outer VALID_ELEMENT and an inner INVALID_ELEMENT with plain elements between them, so
// that the inner one stands at the given depth.
QByteArray nestedDocument(int depth)
{
    const QByteArray open = "<e>";
    const QByteArray close = "</e>";
    QByteArray document;
    // Each level takes 7 bytes, 3 for "<e>" and 4 for "</e>"; the 100 covers the outer and inner
    // elements, which take 75.
    document.reserve(depth * 7 + 100);
    document += "<VALID_ELEMENT TEXT=\"outer\">";
    // Counting starts at 2 because the outer element is level 1 and the inner one takes the last
    // level. A depth of 100 therefore needs 98 plain elements, and a depth of 2 needs none.
    for (int level = 2; level < depth; ++level)
        document += open;
    document += "<INVALID_ELEMENT TEXT=\"inner\"/>";
    // Must run exactly as often as the opening loop, or the document is malformed and its parse
    // error looks like a refused depth.
    for (int level = 2; level < depth; ++level)
        document += close;
    document += "</VALID_ELEMENT>";
    return document;
}

} // namespace

void tst_SimpleReading::reading_data()
{
    QTest::addColumn<TestDocument::Kind>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const TestDocument::Kind file = TestDocument::File;
    // clang-format off
    QTest::newRow("no matching element")
            << file << QByteArray("<R><OTHER TEXT=\"x\"/></R>")
            << QStringList { header };
    // The outer element is reported at its start tag, before its content is read, so it precedes
    // the inner one.
    QTest::newRow("document order, nested after parent")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"outer\"><INVALID_ELEMENT TEXT=\"inner\"/></VALID_ELEMENT>")
            << QStringList { header, line("VALID_ELEMENT", "outer"), line("INVALID_ELEMENT", "inner") };
    QTest::newRow("empty-element and start tags alike")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"empty\"/><VALID_ELEMENT TEXT=\"start\">x</VALID_ELEMENT></R>")
            << QStringList { header, line("VALID_ELEMENT", "empty"), line("VALID_ELEMENT", "start") };
    // Names must match whole and in the same case; neither a longer name nor a lower-case one is
    // reported.
    QTest::newRow("other letter case and longer names")
            << file << QByteArray("<R><valid_element TEXT=\"a\"/><VALID_ELEMENTS TEXT=\"b\"/><XINVALID_ELEMENT TEXT=\"c\"/></R>")
            << QStringList { header };
    // The qualified name is compared, prefix and all.
    QTest::newRow("prefixed elements")
            << file << QByteArray("<R xmlns:n=\"urn:n\"><n:VALID_ELEMENT TEXT=\"v\"/><n:INVALID_ELEMENT TEXT=\"i\"/><VALID_ELEMENT TEXT=\"plain\"/><INVALID_ELEMENT TEXT=\"plain\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "plain"), line("INVALID_ELEMENT", "plain") };
    QTest::newRow("default namespace")
            << file << QByteArray("<R xmlns=\"urn:d\"><INVALID_ELEMENT TEXT=\"d\"/></R>")
            << QStringList { header, line("INVALID_ELEMENT", "d") };
    // The attribute is looked up by its qualified name too: "n:TEXT" is not "TEXT", so the value
    // is reported as empty.
    QTest::newRow("prefixed TEXT only")
            << file << QByteArray("<R xmlns:n=\"urn:n\"><VALID_ELEMENT n:TEXT=\"x\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    // A missing attribute gives the same line as an empty one.
    QTest::newRow("no TEXT attribute")
            << file << QByteArray("<INVALID_ELEMENT OTHER=\"x\"/>")
            << QStringList { header, line("INVALID_ELEMENT", "") };
    // No attribute-value normalisation: literal white space arrives as written.
    QTest::newRow("literal line feed and tab")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\nb\tc\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\nb\\tc") };
    // QXmlInputSource switches the file out of text mode, so carriage returns survive.
    QTest::newRow("literal carriage returns")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\r\nb\rc\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\r\\nb\\rc") };
    // References become real characters, which the debug stream escapes. "&amp;#10;" becomes the
    // plain text "&#10;" and is not decoded a second time.
    QTest::newRow("references")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;b&#xD;c&#9;d&amp;#10;\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\nb\\rc\\td&#10;") };
    // Qt 5's simple reader keeps only the low 16 bits of a reference beyond U+FFFF.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("references beyond U+FFFF")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"&#x1F600;&#x10FFFF;\"/>")
            << QStringList { header, line("VALID_ELEMENT", "\xF0\x9F\x98\x80\\U0010FFFF") };
#else
    // 0x1F600 loses its high bits and becomes 0xF600, a private-use character; 0x10FFFF becomes
    // 0xFFFF, a noncharacter. The debug stream escapes both.
    QTest::newRow("references beyond U+FFFF")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"&#x1F600;&#x10FFFF;\"/>")
            << QStringList { header, line("VALID_ELEMENT", "\\uF600\\uFFFF") };
#endif
    // The wrong end tag stops the reading: what was reported before it stays, and the third
    // element is never reached.
    QTest::newRow("malformed after two elements")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"1\"/><INVALID_ELEMENT TEXT=\"2\"/></X><VALID_ELEMENT TEXT=\"3\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "1"), line("INVALID_ELEMENT", "2"), parseError };
    // An empty file opens without trouble, so the header is written before the parser fails.
    QTest::newRow("zero-length file")
            << file << QByteArray()
            << QStringList { header, parseError };
    QTest::newRow("not XML")
            << file << QByteArray("just text")
            << QStringList { header, parseError };
    // Here opening fails, and the single failure line replaces header and parse error alike.
    QTest::newRow("missing file")
            << TestDocument::Missing << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Simple) };
    QTest::newRow("directory in its place")
            << TestDocument::Directory << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Simple) };
    // clang-format on
}

void tst_SimpleReading::reading()
{
    QFETCH(TestDocument::Kind, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(kind, document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    parseWithQXmlSimpleReader(file.path());
    QCOMPARE(recorder.texts(), expected);
}

void tst_SimpleReading::manyElements_data()
{
    QTest::addColumn<QByteArray>("element"); // one unit of the document, repeated
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QStringList>("unitLines"); // what one unit reports

    // The nesting bound counts open elements, not elements read: however many there are in
    // all, each of these documents is read to its end.
    // clang-format off
    QTest::newRow("siblings")
            << QByteArray("<VALID_ELEMENT TEXT=\"s\"/>") << 5000
            << QStringList { line("VALID_ELEMENT", "s") };
    QTest::newRow("siblings with a child each")
            << QByteArray("<VALID_ELEMENT TEXT=\"p\"><INVALID_ELEMENT TEXT=\"c\"/></VALID_ELEMENT>") << 3000
            << QStringList { line("VALID_ELEMENT", "p"), line("INVALID_ELEMENT", "c") };
    // The + binds tighter than <<, so the three parts form one column. Inside <R> the inner
    // element stands at depth 101, and each run closes fully before the next begins. The document
    // holds 5001 elements, but no more than 101 are open at once.
    QTest::newRow("nested runs one after another")
            << QByteArray("<e>").repeated(99) + "<INVALID_ELEMENT TEXT=\"d\"/>" + QByteArray("</e>").repeated(99) << 50
            << QStringList { line("INVALID_ELEMENT", "d") };
    // clang-format on
}

void tst_SimpleReading::manyElements()
{
    QFETCH(QByteArray, element);
    QFETCH(int, repeats);
    QFETCH(QStringList, unitLines);

    // The units need a common root, since XML allows only one top-level element.
    const TestDocument file("<R>" + element.repeated(repeats) + "</R>");
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    parseWithQXmlSimpleReader(file.path());
    QStringList expected { header };
    // The header comes once, then the lines of one unit for each repeat.
    for (int unit = 0; unit < repeats; ++unit)
        expected += unitLines;
    QCOMPARE(recorder.texts(), expected);
}

void tst_SimpleReading::nesting_data()
{
    QTest::addColumn<uint>("stackSize");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("expected");

    const QString outer = line("VALID_ELEMENT", "outer");
    const QString inner = line("INVALID_ELEMENT", "inner");
    const QStringList full { header, outer, inner };
    // The outer element is reported before the depth becomes too great; the parse error then takes
    // the place of the inner one.
    const QStringList refused { header, outer, parseError };
    constexpr uint small = 1024 * 1024;
    // The main thread's stack by default.
    constexpr uint standard = 8 * 1024 * 1024;
    // clang-format off
    QTest::newRow("small stack, ordinary depth") << small << 100 << full;
    // At 7 bytes a level this document is about 7 MB. It must end in an ordinary parse error, with
    // the thread's stack intact.
    QTest::newRow("small stack, a million levels") << small << 1000 * 1000 << refused;
    // Guards against a bound set too low: with 8 MiB of stack, 8000 levels must still be read to
    // the end.
    QTest::newRow("standard stack, deep") << standard << 8000 << full;
    QTest::newRow("standard stack, a million levels") << standard << 1000 * 1000 << refused;
    // clang-format on
}

void tst_SimpleReading::nesting()
{
    QFETCH(uint, stackSize);
    QFETCH(int, depth);
    QFETCH(QStringList, expected);

    const TestDocument file(nestedDocument(depth));
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    // The bound follows the stack of the thread that reads; an overflow would end the test.
    QScopedPointer<QThread> reading(
            QThread::create([&file] { parseWithQXmlSimpleReader(file.path()); }));
    // The size is applied when the thread starts, so it has to be set before start().
    reading->setStackSize(stackSize);
    reading->start();
    // The texts are compared only once the thread has finished, so no message can still arrive
    // meanwhile. A reading that takes over 60 seconds fails here.
    QVERIFY(reading->wait(60 * 1000));
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_SimpleReading)
#include "tst_simplereading.moc"
