#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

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
    using namespace ExpectedLines;

    QTest::addColumn<TestDocument::Kind>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const TestDocument::Kind file = TestDocument::File;
    const QString prematureEnd = streamError("Premature end of document.");
    // clang-format off
    QTest::newRow("missing file") << TestDocument::Missing << QByteArray() << wholeRunOfOpenFailures();
    QTest::newRow("directory in its place") << TestDocument::Directory << QByteArray() << wholeRunOfOpenFailures();
    // Nothing to preprocess: that reading writes nothing at all, not even its header.
    QTest::newRow("zero-length file")
            << file << QByteArray()
            << wholeRunWithoutPreprocessing({ prematureEnd }, { prematureEnd }, { simpleError() });
    // The stream reader takes a NUL byte for the end of its input.
    QTest::newRow("NUL first")
            << file << QByteArray("\0<VALID_ELEMENT/>", 17)
            << wholeRunWithoutPreprocessing({ prematureEnd }, { prematureEnd }, { simpleError() });
    QTest::newRow("one element")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\nb&#10;c\"/>")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "a\\nb\\nc") },
                        { report(Reading::Replacement, "VALID_ELEMENT", "a b&#10;c") },
                        { report(Reading::Plain, "VALID_ELEMENT", "a b\\nc") },
                        { report(Reading::Simple, "VALID_ELEMENT", "a\\nb\\nc") });
    // clang-format on

    // Thousands of elements in all, at no depth to speak of: every reading reports each one.
    constexpr int siblings = 5000;
    QStringList reports[readingCount];
    for (int at = 0; at < readingCount; ++at) {
        for (int sibling = 0; sibling < siblings; ++sibling) {
            reports[at].append(report(readings[at],
                                      sibling % 2 ? "INVALID_ELEMENT" : "VALID_ELEMENT",
                                      QString::number(sibling)));
        }
    }
    QByteArray siblingsDocument = "<R>";
    for (int sibling = 0; sibling < siblings; ++sibling) {
        siblingsDocument += (sibling % 2 ? "<INVALID_ELEMENT TEXT=\"" : "<VALID_ELEMENT TEXT=\"")
                + QByteArray::number(sibling) + "\"/>";
    }
    siblingsDocument += "</R>";
    QTest::newRow("thousands of siblings")
            << file << siblingsDocument << wholeRun(reports[0], reports[1], reports[2], reports[3]);
}

void tst_WholeRun::run()
{
    QFETCH(TestDocument::Kind, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(kind, document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_WholeRun)
#include "tst_wholerun.moc"
