#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/readinglog.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QtTest>

#include <new>

// What the readings do with a document that does not fit: the size checks at their bounds,
// shown with small bounds, and the end of a reading that runs out of memory on its way. Each
// failing reading writes its line and the next one runs.
class tst_ReadingLimits : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sizeChecks_data();
    void sizeChecks();
    void outOfMemory_data();
    void outOfMemory();
};

namespace {

using ExpectedLines::header;

using ExpectedLines::report;

const QByteArray document = "<R><VALID_ELEMENT TEXT=\"a\nb\"/><VALID_ELEMENT TEXT=\"c\"/></R>";
// Its length once the first reading has rewritten its line feed as "&#xA;".
const qint64 preprocessedLength = document.size() + 4;

// Each reading's lines when it reads the document in full.
QStringList readInFull(Reading reading, const char *firstValue)
{
    return { header(reading), report(reading, "VALID_ELEMENT", firstValue),
             report(reading, "VALID_ELEMENT", "c") };
}

const QStringList preprocessed = readInFull(Reading::Preprocessed, "a\\nb");
const QStringList replacement = readInFull(Reading::Replacement, "a b");
const QStringList plain = readInFull(Reading::Plain, "a b");
const QStringList simple = readInFull(Reading::Simple, "a\\nb");

// The program's log, where Qt runs out of memory in one reading: at its first value, or for
// the simple reader as it starts. Thrown from inside QXmlSimpleReader, built without
// exceptions, the unwinding would leak what its frames hold, which LeakSanitizer reports.
class FailingLog : public ReadingLog
{
public:
    explicit FailingLog(Reading failing) : m_failing(failing) { }

    void started(Reading reading) override
    {
        if (reading == m_failing && reading == Reading::Simple)
            throw std::bad_alloc();
        ReadingLog::started(reading);
    }

    void valueRead(Reading reading, const ReportedValue &value) override
    {
        if (reading == m_failing)
            throw std::bad_alloc();
        ReadingLog::valueRead(reading, value);
    }

private:
    const Reading m_failing;
};

} // namespace

void tst_ReadingLimits::cleanup()
{
    setReadingLimits(defaultReadingLimits());
}

void tst_ReadingLimits::sizeChecks_data()
{
    QTest::addColumn<qint64>("maximumBytes");
    QTest::addColumn<qint64>("maximumTextLength");
    QTest::addColumn<QStringList>("expected");

    const qint64 size = document.size();
    const QStringList others = replacement + plain + simple;
    const QString readFailed = ExpectedLines::readFailure(Reading::Preprocessed);
    const QString tooLong = ExpectedLines::outOfMemory(Reading::Preprocessed);
    // clang-format off
    QTest::newRow("everything at its bound") << 3 * preprocessedLength << size << preprocessed + others;
    // Read whole, but as text too long for the stream reader, which holds it as UTF-8 sized
    // for three bytes a character.
    QTest::newRow("file as large as one array") << size << size << QStringList { tooLong } + others;
    QTest::newRow("file larger than one array") << size - 1 << size << QStringList { readFailed } + others;
    QTest::newRow("text longer than one string") << 3 * preprocessedLength << size - 1 << QStringList { tooLong } + others;
    QTest::newRow("preprocessed text too long for the stream reader") << 3 * preprocessedLength - 1 << size << QStringList { tooLong } + others;
    // clang-format on
}

void tst_ReadingLimits::sizeChecks()
{
    QFETCH(qint64, maximumBytes);
    QFETCH(qint64, maximumTextLength);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    ReadingLimits limits;
    limits.maximumBytes = maximumBytes;
    limits.maximumTextLength = maximumTextLength;
    setReadingLimits(limits);
    MessageRecorder recorder;
    runReadings(file.path());
    QCOMPARE(recorder.texts(), expected);
}

void tst_ReadingLimits::outOfMemory_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<QStringList>("expected");

    const QString streamLine = ExpectedLines::outOfMemory(Reading::Plain);
    // clang-format off
    QTest::newRow("preprocessed")
            << int(Reading::Preprocessed)
            << QStringList { preprocessed.first(), ExpectedLines::outOfMemory(Reading::Preprocessed) } + replacement + plain + simple;
    QTest::newRow("newline replacement")
            << int(Reading::Replacement)
            << preprocessed + QStringList { replacement.first(), streamLine } + plain + simple;
    QTest::newRow("plain")
            << int(Reading::Plain)
            << preprocessed + replacement + QStringList { plain.first(), streamLine } + simple;
    QTest::newRow("simple reader")
            << int(Reading::Simple)
            << preprocessed + replacement + plain + QStringList { ExpectedLines::outOfMemory(Reading::Simple) };
    // clang-format on
}

void tst_ReadingLimits::outOfMemory()
{
    QFETCH(int, failing);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    FailingLog log { Reading(failing) };
    MessageRecorder recorder;
    runReadings(file.path(), log);
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_ReadingLimits)
#include "tst_readinglimits.moc"
