#include "messagerecorder.h"
#include "testdocument.h"
#include "xmlreadings.h"

#include <QtTest>

// All four readings of one run, in order, as the program runs them.
class tst_WholeRun : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

void tst_WholeRun::run_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const QStringList openFailures = {
        QStringLiteral("Failed to open file for preprocessing."),
        QStringLiteral("Failed to open file with QXmlStreamReader."),
        QStringLiteral("Failed to open file with QXmlStreamReader."),
        QStringLiteral("Failed to open file with QXmlSimpleReader."),
    };
    const QString prematureEnd = QStringLiteral(
            "Error parsing XML with QXmlStreamReader: \"Premature end of document.\"");
    const QString simpleError = QStringLiteral("Error parsing XML with QXmlSimpleReader.");

    // clang-format off
    QTest::newRow("missing file") << int(TestDocument::Missing) << QByteArray() << openFailures;
    QTest::newRow("directory in its place") << int(TestDocument::Directory) << QByteArray() << openFailures;
    // Nothing to preprocess: that reading writes nothing at all, not even its header.
    QTest::newRow("zero-length file")
            << int(TestDocument::File) << QByteArray()
            << QStringList {
                   QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):"), prematureEnd,
                   QStringLiteral("\nParsing with QXmlStreamReader:"), prematureEnd,
                   QStringLiteral("\nParsing with QXmlSimpleReader:"), simpleError,
               };
    // The stream reader takes a NUL byte for the end of its input.
    QTest::newRow("NUL first")
            << int(TestDocument::File) << QByteArray("\0<VALID_ELEMENT/>", 17)
            << QStringList {
                   QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):"), prematureEnd,
                   QStringLiteral("\nParsing with QXmlStreamReader:"), prematureEnd,
                   QStringLiteral("\nParsing with QXmlSimpleReader:"), simpleError,
               };
    QTest::newRow("one element")
            << int(TestDocument::File) << QByteArray("<VALID_ELEMENT TEXT=\"a\nb&#10;c\"/>")
            << QStringList {
                   QStringLiteral("\nParsing preprocessed XML with QXmlStreamReader:"),
                   QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: \"a\\nb\\nc\""),
                   QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):"),
                   QStringLiteral("\"VALID_ELEMENT\" TEXT attribute (processed): \"a b&#10;c\""),
                   QStringLiteral("\nParsing with QXmlStreamReader:"),
                   QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: \"a b\\nc\""),
                   QStringLiteral("\nParsing with QXmlSimpleReader:"),
                   QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: \"a\\nb\\nc\""),
               };
    // clang-format on
}

void tst_WholeRun::run()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(TestDocument::Kind(kind), document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_WholeRun)
#include "tst_wholerun.moc"
