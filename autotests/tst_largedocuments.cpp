#include "expectedlines.h"
#include "runnerprocess.h"

#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

// Whole runs on documents over 1 GiB, past what one Qt 5 string holds: each reading writes its
// lines or its failure line, and the program idles. Each document is made in a temporary
// folder and removed with it. Built with -DXML_LARGE_TESTS=ON; it takes minutes and GiBs.
class tst_LargeDocuments : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

namespace {

const QString runnerPath = QStringLiteral(READINGRUNNER_PATH);

const QByteArray firstElement = "<VALID_ELEMENT TEXT=\"first\"/>";
const QByteArray lastElement = "<VALID_ELEMENT TEXT=\"last\"/>";

// <R>, the first VALID_ELEMENT, `count` copies of `filler`, the last one, </R>.
bool writeDocument(const QString &path, const QByteArray &filler, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<R>" + firstElement);
    const qint64 perChunk = qMax(qint64(1), qint64(4 * 1024 * 1024) / filler.size());
    const QByteArray chunk = filler.repeated(int(perChunk));
    for (qint64 written = 0; written < count; written += perChunk) {
        const qint64 copies = qMin(perChunk, count - written);
        if (file.write(chunk.constData(), copies * filler.size()) != copies * filler.size())
            return false;
    }
    file.write(lastElement + "</R>");
    return file.flush() && file.error() == QFileDevice::NoError;
}

enum class Outcome { Full, StopsAfterFirst, FailsAtOnce };

// One reading's lines, each followed by a line feed as the log writes them; a failure is out
// of memory unless given.
QString readingOutput(int index, Outcome outcome, const QString &failure = QString())
{
    const Reading reading = ExpectedLines::readings[index];
    const QString failureLine = failure.isEmpty() ? ExpectedLines::outOfMemory(reading) : failure;
    QStringList lines;
    if (outcome == Outcome::FailsAtOnce) {
        lines << failureLine;
    } else {
        lines << ExpectedLines::header(reading)
              << ExpectedLines::report(reading, "VALID_ELEMENT", "first");
        if (outcome == Outcome::Full)
            lines << ExpectedLines::report(reading, "VALID_ELEMENT", "last");
        else
            lines << failureLine;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Every output that the given outcomes of each reading, in order, make up.
QStringList outputs(const QList<QStringList> &perReading)
{
    QStringList result { QString() };
    for (const QStringList &alternatives : perReading) {
        QStringList next;
        for (const QString &before : qAsConst(result)) {
            for (const QString &alternative : alternatives)
                next << before + alternative;
        }
        result = next;
    }
    return result;
}

} // namespace

void tst_LargeDocuments::run_data()
{
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("shellPrefix");
    QTest::addColumn<QStringList>("accepted");

    const auto full = [](int reading) { return readingOutput(reading, Outcome::Full); };
    const auto stops = [](int reading) { return readingOutput(reading, Outcome::StopsAfterFirst); };
    const auto failsAtOnce = [](int reading) {
        return readingOutput(reading, Outcome::FailsAtOnce);
    };

    // 1.1 GB: more characters than one Qt 5 string holds, in elements that are all small.
    const QByteArray element = "<item>xx</item>";
    constexpr qint64 elementCount = 75 * 1000 * 1000;
    // 2.3 GB: more bytes than one Qt 5 array holds, and one text token of all of them. The
    // address space is bounded so that the run stays within a CI machine's memory; Qt 6,
    // which holds strings of any length, may then run out where Qt 5 could not get so far.
    const QByteArray spaces(1024, ' ');
    constexpr qint64 spaceChunks = 2300LL * 1000 * 1000 / 1024;
    const QString boundedMemory = QStringLiteral("ulimit -v %1").arg(8 * 1024 * 1024);

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("75 million elements")
            << element << elementCount << QString()
            << outputs({ { full(0) }, { full(1) }, { full(2) }, { full(3) } });
    QList<QStringList> spaceOutcomes;
    for (int reading = 0; reading < 4; ++reading)
        spaceOutcomes << QStringList { full(reading), stops(reading), failsAtOnce(reading) };
    QTest::newRow("2.3 GB of spaces")
            << spaces << spaceChunks << boundedMemory << outputs(spaceOutcomes);
#else
    QTest::newRow("75 million elements")
            << element << elementCount << QString()
            << outputs({ { failsAtOnce(0) }, { full(1) }, { full(2) }, { full(3) } });
    const QString readFailed = readingOutput(0, Outcome::FailsAtOnce,
                                             ExpectedLines::readFailure(Reading::Preprocessed));
    QTest::newRow("2.3 GB of spaces")
            << spaces << spaceChunks << boundedMemory
            << outputs({ { readFailed }, { stops(1) }, { stops(2) }, { stops(3) } });
#endif
}

void tst_LargeDocuments::run()
{
    QFETCH(QByteArray, filler);
    QFETCH(qint64, count);
    QFETCH(QString, shellPrefix);
    QFETCH(QStringList, accepted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(writeDocument(path, filler, count));
    qInfo("made %lld bytes in %.1f s", QFileInfo(path).size(), timer.elapsed() / 1000.0);

    timer.restart();
    RunnerProcess runner(runnerPath, path, shellPrefix);
    qint64 longest = 0;
    for (const QString &output : qAsConst(accepted))
        longest = qMax(longest, qint64(output.toUtf8().size()));
    // Every accepted output is complete at its last line; wait for one of them.
    QByteArray output;
    QDeadlineTimer deadline(50 * 60 * 1000);
    while (!deadline.hasExpired()) {
        output = runner.waitForOutput(output.size() + 1, 10 * 1000);
        if (accepted.contains(QString::fromUtf8(output)) || output.size() >= longest
            || runner.state() != QLatin1String("running"))
            break;
    }
    output = runner.waitForOutput(output.size() + 1, 1000);
    qInfo("read in %.1f s, peak resident memory %.0f MiB", timer.elapsed() / 1000.0,
          runner.statusKiB("VmHWM") / 1024.0);
    QVERIFY2(accepted.contains(QString::fromUtf8(output)), output.constData());
    QVERIFY2(runner.isIdle(), qPrintable(runner.state()));
}

QTEST_GUILESS_MAIN(tst_LargeDocuments)
#include "tst_largedocuments.moc"
