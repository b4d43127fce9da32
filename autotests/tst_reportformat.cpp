#include "messagerecorder.h"
#include "testdocument.h"
#include "xmlreadings.h"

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

    const QString prefix = QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: ");
    // clang-format off
    QTest::newRow("plain") << QByteArray("hello world") << prefix + "\"hello world\"";
    QTest::newRow("line feed") << QByteArray("a&#10;b") << prefix + "\"a\\nb\"";
    QTest::newRow("carriage return") << QByteArray("a&#13;b") << prefix + "\"a\\rb\"";
    QTest::newRow("tab") << QByteArray("a&#9;b") << prefix + "\"a\\tb\"";
    QTest::newRow("double quote") << QByteArray("say &quot;hi&quot;") << prefix + "\"say \\\"hi\\\"\"";
    QTest::newRow("apostrophe") << QByteArray("it's") << prefix + "\"it's\"";
    QTest::newRow("backslash") << QByteArray("C:\\dir") << prefix + "\"C:\\\\dir\"";
    QTest::newRow("empty") << QByteArray("") << prefix + "\"\"";
    QTest::newRow("markup characters") << QByteArray("&lt;a&gt; &amp;") << prefix + "\"<a> &\"";
    QTest::newRow("non-ASCII") << QByteArray("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC") << prefix + QString::fromUtf8("\"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\"");
    QTest::newRow("outside the BMP") << QByteArray("&#x1F600;") << prefix + QString::fromUtf8("\"\xF0\x9F\x98\x80\"");
    // U+1FAE0 came with Unicode 14: Qt 6's debug stream knows it is printable, Qt 5's does not.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("Unicode 14 character") << QByteArray("&#x1FAE0;") << prefix + QString::fromUtf8("\"\xF0\x9F\xAB\xA0\"");
#else
    QTest::newRow("Unicode 14 character") << QByteArray("&#x1FAE0;") << prefix + "\"\\U0001FAE0\"";
#endif
    QTest::newRow("noncharacter") << QByteArray("&#x10FFFF;") << prefix + "\"\\U0010FFFF\"";
    QTest::newRow("private use") << QByteArray("&#xE000;") << prefix + "\"\\uE000\"";
    QTest::newRow("C1 control") << QByteArray("&#x85;") << prefix + "\"\\u0085\"";
    QTest::newRow("trailing space") << QByteArray("end ") << prefix + "\"end \"";
    // clang-format on
}

void tst_ReportFormat::valueQuoting()
{
    QFETCH(QByteArray, attributeText);
    QFETCH(QString, expectedLine);

    const TestDocument document("<VALID_ELEMENT TEXT=\"" + attributeText + "\"/>");
    QVERIFY(document.isValid());
    MessageRecorder recorder;
    parseWithQXmlStreamReader(document.path());

    const QStringList expected = { QStringLiteral("\nParsing with QXmlStreamReader:"),
                                   expectedLine };
    QCOMPARE(recorder.texts(), expected);
}

void tst_ReportFormat::everyMessageIsADebugMessageWithContext()
{
    const TestDocument document("<ROOT><VALID_ELEMENT TEXT='a&#10;b'/><INVALID_ELEMENT/></ROOT");
    QVERIFY(document.isValid());
    MessageRecorder recorder;
    runReadings(document.path());

    const auto messages = recorder.messages();
    QVERIFY(messages.size() > 4);
    for (const MessageRecorder::Message &message : messages) {
        QCOMPARE(message.type, QtDebugMsg);
        QCOMPARE(message.category, QStringLiteral("default"));
        QVERIFY2(message.hasSourceContext, qPrintable(message.text));
        QVERIFY2(!message.text.endsWith(QLatin1Char(' ')), qPrintable(message.text));
        if (message.text.startsWith(QLatin1String("\nParsing")))
            QVERIFY(message.text.endsWith(QLatin1Char(':')));
    }
}

QTEST_GUILESS_MAIN(tst_ReportFormat)
#include "tst_reportformat.moc"
