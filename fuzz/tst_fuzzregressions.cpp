#include "readingsharness.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Every input that the fuzzer once found at fault, replayed through the same harness and
// the same form checks: each must now give well-formed output (and, in the sanitizer build,
// no sanitizer error).
class tst_FuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void tst_FuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("path");

    const QDir folder(QStringLiteral(FUZZ_REGRESSIONS_DIR));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("no regression inputs in " FUZZ_REGRESSIONS_DIR);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void tst_FuzzRegressions::replay()
{
    QFETCH(QString, path);

    QFile input(path);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.errorString()));
    ReadingsHarness harness;
    QVERIFY(harness.isValid());
    const QString violation = harness.run(input.readAll());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
}

QTEST_GUILESS_MAIN(tst_FuzzRegressions)
#include "tst_fuzzregressions.moc"
