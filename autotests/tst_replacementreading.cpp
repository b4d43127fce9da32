/*
 * Feeds small XML documents to newParseWithQXmlStreamReader and compares the recorded messages
 * with the expected lines, header first. The value rewriting is also tested directly, through the
 * free function processAttributeValue, so a failing table row can be placed in either the
 * rewriting or the parsing around it. Each data function fills the table for the slot of the same
 * name, and QFETCH reads the columns back by name and type, so both must change together.
 */
#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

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
};

namespace {

using ExpectedLines::streamError;

const QString header = ExpectedLines::header(Reading::Replacement);

QString line(const char *name, const char *value)
{
    // Fixes the reading, so that rows give only the element name and the value as the debug stream
    // prints it.
    return ExpectedLines::report(Reading::Replacement, name, value);
}

} // namespace

void tst_ReplacementReading::processAttributeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("no line break") << QStringLiteral("plain text") << QStringLiteral("plain text");
    QTest::newRow("null") << QString() << QString();
    // QString's == treats null and empty as equal, so this row accepts either as the result.
    QTest::newRow("empty") << QStringLiteral("") << QString();
    QTest::newRow("one LF") << QStringLiteral("a\nb") << QStringLiteral("a&#10;b");
    QTest::newRow("one CR") << QStringLiteral("a\rb") << QStringLiteral("a&#10;b");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a&#10;b");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a&#10;b");
    QTest::newRow("three in a row") << QStringLiteral("a\r\n\n\rb") << QStringLiteral("a&#10;b");
    // The space ends the first run, so each line feed gets a marker of its own.
    QTest::newRow("space between") << QStringLiteral("a\n \nb") << QStringLiteral("a&#10; &#10;b");
    QTest::newRow("tab between") << QStringLiteral("a\n\t\rb") << QStringLiteral("a&#10;\t&#10;b");
    QTest::newRow("at start and end") << QStringLiteral("\nab\r") << QStringLiteral("&#10;ab&#10;");
    // All five characters form one run and shrink to a single marker; pairs of CR LF are not
    // counted separately.
    QTest::newRow("only line breaks") << QStringLiteral("\r\n\r\n\n") << QStringLiteral("&#10;");
    // The ampersand is not escaped, so in the output this text cannot be told from a rewritten
    // line break.
    QTest::newRow("marker already there") << QStringLiteral("a&#10;b") << QStringLiteral("a&#10;b");
    // Only CR and LF count as line breaks. Vertical tab, form feed, U+0085, U+2028 and U+2029 must
    // come through unchanged.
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

    // If the call changed its argument, this implicitly shared copy would keep the old content and
    // the last comparison would fail.
    const QString before = value;
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(::processAttributeValue(value), expected);
    QCOMPARE(value, before);
}

void tst_ReplacementReading::processAttributeValueOfHugeValue()
{
    // Sixteen million characters, with line-break runs all the way through.
    QString value;
    QString expected;
    const QString chunk = QStringLiteral("0123456789abc\r\n\n");
    // A chunk has 13 plain characters and 3 line-break characters, 16 in all, which makes
    // 1,048,576 repeats.
    const int repeats = 16 * 1024 * 1024 / chunk.size();
    value.reserve(repeats * chunk.size());
    for (int i = 0; i < repeats; ++i)
        value += chunk;
    // Each chunk becomes 13 plain characters and the 5 of "&#10;", hence 18.
    expected.reserve(repeats * 18);
    for (int i = 0; i < repeats; ++i)
        expected += QLatin1String("0123456789abc&#10;");
    QCOMPARE(::processAttributeValue(value), expected);
}

void tst_ReplacementReading::reading_data()
{
    QTest::addColumn<TestDocument::Kind>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const TestDocument::Kind file = TestDocument::File;
    // clang-format off
    QTest::newRow("no TEXT attribute")
            << file << QByteArray("<VALID_ELEMENT/>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    // The parser normalises literal line breaks in attributes before the value is seen, with CR LF
    // counting as one, so nothing is left to rewrite.
    QTest::newRow("literal line breaks arrive as spaces")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\nb\r\nc\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b c") };
    // A character reference escapes that normalisation: the value holds a real line feed, which is
    // then rewritten.
    QTest::newRow("decimal reference")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("hexadecimal reference")
            << file << QByteArray("<INVALID_ELEMENT TEXT=\"a&#xA;b\"/>")
            << QStringList { header, line("INVALID_ELEMENT", "a&#10;b") };
    QTest::newRow("CR reference then LF reference")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&#13;&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("three references in a row")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;&#xD;&#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    // The parser turns "&amp;" into "&", giving the text "&#10;" without any line break. The
    // report equals that of a real line feed.
    QTest::newRow("escaped marker text")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&amp;#10;b\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a&#10;b") };
    QTest::newRow("no line break")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\tb\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b") };
    QTest::newRow("no matching element")
            << file << QByteArray("<R/>")
            << QStringList { header };
    QTest::newRow("no matching element, then an error")
            << file << QByteArray("<R>")
            << QStringList { header, streamError("Premature end of document.") };
    // Elements are reported as they are read, so both lines come before the error raised by the
    // stray '<'.
    QTest::newRow("error after two elements")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"1&#10;\"/><VALID_ELEMENT TEXT=\"2\"/><</R>")
            << QStringList { header, line("VALID_ELEMENT", "1&#10;"), line("VALID_ELEMENT", "2"),
                             streamError("Unexpected '<'.") };
    // The local name is compared, whatever the prefix.
    QTest::newRow("prefixed elements, local name")
            << file << QByteArray("<R xmlns:n=\"urn:n\"><n:VALID_ELEMENT TEXT=\"v&#10;\"/><n:INVALID_ELEMENT TEXT=\"i&#10;\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "v&#10;"), line("INVALID_ELEMENT", "i&#10;") };
    // When the file can't be opened, the failure line stands alone, without the header.
    QTest::newRow("missing file")
            << TestDocument::Missing << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Replacement) };
    QTest::newRow("directory in its place")
            << TestDocument::Directory << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Replacement) };
    // clang-format on
}

void tst_ReplacementReading::reading()
{
    QFETCH(TestDocument::Kind, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(kind, document);
    QVERIFY(file.isValid());
    // The recorder must exist before the reading starts, since the messages are the only result
    // that is checked.
    MessageRecorder recorder;
    newParseWithQXmlStreamReader(file.path());
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_ReplacementReading)
#include "tst_replacementreading.moc"
