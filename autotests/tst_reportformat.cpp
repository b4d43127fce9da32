/*
 * Checks the text and the metadata of the messages that the readings write. The table puts one
 * attribute value at a time into a single element, reads it with parseWithQXmlStreamReader and
 * compares the header and report line. A second test runs all the readings on a broken document
 * and checks the type, category, source context and ending of every message.
 */
#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QtTest>

// How a report line writes the element name and the TEXT value: as string items, quoted and
// escaped by the debug stream, with the label between them as plain text.
class tst_ReportFormat : public QObject
{
    Q_OBJECT

private slots:
    void valueQuoting_data();
    void valueQuoting();
    void everyMessageIsADebugMessageWithContext();
};

void tst_ReportFormat::valueQuoting_data()
{
    QTest::addColumn<QByteArray>("attributeText");
    QTest::addColumn<QString>("expectedLine");

    // The reading named here must match the function called in valueQuoting(), which also expects
    // this reading's header.
    const auto line = [](const char *value) {
        return ExpectedLines::report(Reading::Plain, "VALID_ELEMENT", value);
    };
    // clang-format off
    QTest::newRow("plain") << QByteArray("hello world") << line("hello world");
    // The doubled backslash in the source is one in the message: the line shows a backslash and an
    // "n", not a line feed. The input uses a reference because a literal line feed would arrive as
    // a space.
    QTest::newRow("line feed") << QByteArray("a&#10;b") << line("a\\nb");
    QTest::newRow("carriage return") << QByteArray("a&#13;b") << line("a\\rb");
    QTest::newRow("tab") << QByteArray("a&#9;b") << line("a\\tb");
    QTest::newRow("double quote") << QByteArray("say &quot;hi&quot;") << line("say \\\"hi\\\"");
    QTest::newRow("apostrophe") << QByteArray("it's") << line("it's");
    QTest::newRow("backslash") << QByteArray("C:\\dir") << line("C:\\\\dir");
    QTest::newRow("empty") << QByteArray("") << line("");
    QTest::newRow("markup characters") << QByteArray("&lt;a&gt; &amp;") << line("<a> &");
    // Both sides are UTF-8 bytes, and printable characters beyond ASCII are expected unescaped.
    QTest::newRow("non-ASCII") << QByteArray("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC") << line("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    QTest::newRow("outside the BMP") << QByteArray("&#x1F600;") << line("\xF0\x9F\x98\x80");
    // U+1FAE0 came with Unicode 14: Qt 6's debug stream knows it is printable, Qt 5's does not.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("Unicode 14 character") << QByteArray("&#x1FAE0;") << line("\xF0\x9F\xAB\xA0");
#else
    QTest::newRow("Unicode 14 character") << QByteArray("&#x1FAE0;") << line("\\U0001FAE0");
#endif
    QTest::newRow("noncharacter") << QByteArray("&#x10FFFF;") << line("\\U0010FFFF");
    QTest::newRow("private use") << QByteArray("&#xE000;") << line("\\uE000");
    QTest::newRow("C1 control") << QByteArray("&#x85;") << line("\\u0085");
    QTest::newRow("trailing space") << QByteArray("end ") << line("end ");
    // clang-format on
}

void tst_ReportFormat::valueQuoting()
{
    QFETCH(QByteArray, attributeText);
    QFETCH(QString, expectedLine);

    // The text goes in unescaped between double quotes, so a row must write its own double quotes,
    // "&" and "<" as references.
    const TestDocument document("<VALID_ELEMENT TEXT=\"" + attributeText + "\"/>");
    QVERIFY(document.isValid());
    MessageRecorder recorder;
    parseWithQXmlStreamReader(document.path());

    const QStringList expected = { ExpectedLines::header(Reading::Plain), expectedLine };
    QCOMPARE(recorder.texts(), expected);
}

void tst_ReportFormat::everyMessageIsADebugMessageWithContext()
{
    // The final '>' is left out on purpose, so that error messages are among those checked.
    const TestDocument document("<ROOT><VALID_ELEMENT TEXT='a&#10;b'/><INVALID_ELEMENT/></ROOT");
    QVERIFY(document.isValid());
    MessageRecorder recorder;
    runReadings(document.path());

    const auto messages = recorder.messages();
    // Four headers alone would not be enough; there must be report or error lines too.
    QVERIFY(messages.size() > 4);
    for (const MessageRecorder::Message &message : messages) {
        QCOMPARE(message.type, QtDebugMsg);
        QCOMPARE(message.category, QStringLiteral("default"));
        QVERIFY2(message.hasSourceContext, qPrintable(message.text));
        // QDebug puts a space after each item, and none may be left at the end. A value ending in
        // a space does not trip this, as its closing quote follows.
        QVERIFY2(!message.text.endsWith(QLatin1Char(' ')), qPrintable(message.text));
        if (message.text.startsWith(QLatin1String("\nParsing")))
            QVERIFY(message.text.endsWith(QLatin1Char(':')));
    }
}

QTEST_GUILESS_MAIN(tst_ReportFormat)
#include "tst_reportformat.moc"
