#include "conformancesuite.h"
#include "expectedlines.h"
#include "messageform.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"

#include <QtTest>

// Every file of the W3C XML conformance suite through all four readings: well-formed and
// broken documents, their external entities and DTDs, and the few files that are not XML at
// all. Whatever a file holds, each line written must have its form, and no file may hang.
class tst_Corpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readings_data();
    void readings();
};

namespace {

// The error line of the given reading, or an empty string when it wrote none.
QString errorLineOf(const QStringList &texts, const QString &header)
{
    const int start = texts.indexOf(header);
    for (int at = start + 1; start >= 0 && at < texts.size(); ++at) {
        if (texts.at(at).startsWith(QLatin1Char('\n')))
            break;
        if (texts.at(at).startsWith(ExpectedLines::streamErrorPrefix()))
            return texts.at(at);
    }
    return QString();
}

} // namespace

void tst_Corpus::initTestCase()
{
    REQUIRE_CONFORMANCE_SUITE();
}

void tst_Corpus::readings_data()
{
    ConformanceSuite::addRows();
}

void tst_Corpus::readings()
{
    QFETCH(QString, path);

    MessageRecorder recorder;
    runReadings(path);

    const QString violation = firstFormViolation(recorder.messages());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));

    // Readings 2 and 3 scan the same file with the same reader, so they stop at the same error.
    const QStringList texts = recorder.texts();
    QCOMPARE(errorLineOf(texts, ExpectedLines::header(Reading::Replacement)),
             errorLineOf(texts, ExpectedLines::header(Reading::Plain)));
}

QTEST_GUILESS_MAIN(tst_Corpus)
#include "tst_corpus.moc"
