#include "expectedlines.h"
#include "messagerecorder.h"
#include "testdocument.h"
#include "xmlreadings.h"

#include <QtTest>

// The stream-reader reading that writes each run of CR/LF in a value as "&#10;" after parsing.
class tst_ReplacementReading : public QObject
{
    Q_OBJECT

private slots:
    void processAttributeValue_data();
    void processAttributeValue();
    void processAttributeValueOfHugeValue();
    void reading_data();
    void reading();
    void unopenableFile();
};

namespace {

const QString header =
        QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):");

QString line(const char *name, const char *value)
{
    return ExpectedLines::report(name, "TEXT attribute (processed):", value);
}

} // namespace

void tst_ReplacementReading::processAttributeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("no line break") << QStringLiteral("plain text") << QStringLiteral("plain text");
    QTest::newRow("null") << QString() << QString();
    QTest::newRow("empty") << QStringLiteral("") << QString();
    QTest::newRow("one LF") << QStringLiteral("a\nb") << QStringLiteral("a&#10;b");
    QTest::newRow("one CR") << QStringLiteral("a\rb") << QStringLiteral("a&#10;b");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a&#10;b");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a&#10;b");
    QTest::newRow("three in a row") << QStringLiteral("a\r\n\n\rb") << QStringLiteral("a&#10;b");
    QTest::newRow("space between") << QStringLiteral("a\n \nb") << QStringLiteral("a&#10; &#10;b");
    QTest::newRow("tab between") << QStringLiteral("a\n\t\rb") << QStringLiteral("a&#10;\t&#10;b");
    QTest::newRow("at start and end") << QStringLiteral("\nab\r") << QStringLiteral("&#10;ab&#10;");
    QTest::newRow("only line breaks") << QStringLiteral("\r\n\r\n\n") << QStringLiteral("&#10;");
    QTest::newRow("marker already there") << QStringLiteral("a&#10;b") << QStringLiteral("a&#10;b");
    QTest::newRow("other breaking characters")
            << QStringLiteral("\t\v\f") + QChar(0x85) + QChar(0x2028) + QChar(0x2029)
            << QStringLiteral("\t\v\f") + QChar(0x85) + QChar(0x2028) + QChar(0x2029);
    QTest::newRow("markup characters") << QStringLiteral("<&>\"'") << QStringLiteral("<&>\"'");
    // clang-format on
}

void tst_ReplacementReading::processAttributeValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const QString before = value;
    QCOMPARE(::processAttributeValue(value), expected);
    QCOMPARE(value, before);
}

void tst_ReplacementReading::processAttributeValueOfHugeValue()
{
    // Sixteen million characters, with line-break runs all the way through.
    QString value;
    QString expected;
    const QString chunk = QStringLiteral("0123456789abc\r\n\n");
    const int repeats = 16 * 1024 * 1024 / chunk.size();
    value.reserve(repeats * chunk.size());
    for (int i = 0; i < repeats; ++i)
        value += chunk;
    expected.reserve(repeats * 18);
    for (int i = 0; i < repeats; ++i)
        expected += QLatin1String("0123456789abc&#10;");
    QCOMPARE(::processAttributeValue(value), expected);
}

void tst_ReplacementReading::reading_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    // clang-format off
    QTest::newRow("no TEXT attribute")
            << QByteArray("<VALID_ELEMENT/>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    QTest::newRow("literal line breaks arrive as spaces")
            << QByteArray("<VALID_ELEMENT TEXT=\"a\nb\r\nc\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b c") };
    QTest::newRow("decimal reference")
            << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("hexadecimal reference")
            << QByteArray("<INVALID_ELEMENT TEXT=\"a&#xA;b\"/>")
            << QStringList { header, line("INVALID_ELEMENT", "a&#10;b") };
    QTest::newRow("CR reference then LF reference")
            << QByteArray("<VALID_ELEMENT TEXT=\"a&#13;&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("three references in a row")
            << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;&#xD;&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("escaped marker text")
            << QByteArray("<VALID_ELEMENT TEXT=\"a&amp;#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("no line break")
            << QByteArray("<VALID_ELEMENT TEXT=\"a\tb\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b") };
    QTest::newRow("no matching element")
            << QByteArray("<R/>")
            << QStringList { header };
    QTest::newRow("no matching element, then an error")
            << QByteArray("<R>")
            << QStringList { header, QStringLiteral("Error parsing XML with QXmlStreamReader: \"Premature end of document.\"") };
    QTest::newRow("error after two elements")
            << QByteArray("<R><VALID_ELEMENT TEXT=\"1&#10;\"/><VALID_ELEMENT TEXT=\"2\"/><</R>")
            << QStringList { header, line("VALID_ELEMENT", "1&#10;"), line("VALID_ELEMENT", "2"),
                             QStringLiteral("Error parsing XML with QXmlStreamReader: \"Unexpected '<'.\"") };
    // clang-format on
}

void tst_ReplacementReading::reading()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    newParseWithQXmlStreamReader(file.path());
    QCOMPARE(recorder.texts(), expected);
}

void tst_ReplacementReading::unopenableFile()
{
    const TestDocument file(TestDocument::Missing);
    MessageRecorder recorder;
    newParseWithQXmlStreamReader(file.path());
    QCOMPARE(recorder.texts(),
             QStringList { QStringLiteral("Failed to open file with QXmlStreamReader.") });
}

QTEST_GUILESS_MAIN(tst_ReplacementReading)
#include "tst_replacementreading.moc"
