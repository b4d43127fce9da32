#include "compareharness.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Every input that the comparing command's fuzzer once found at fault, replayed through the
// same harness: the comparison, the check and the fix must now get through it (in the sanitizer
// build, with no sanitizer error), and the fix must keep its promises.
class tst_CompareRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void tst_CompareRegressions::replay_data()
{
    QTest::addColumn<QString>("path");

    const QDir folder(QStringLiteral(COMPARE_REGRESSIONS_DIR));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("no regression inputs in " COMPARE_REGRESSIONS_DIR);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void tst_CompareRegressions::replay()
{
    QFETCH(QString, path);

    QFile input(path);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.errorString()));
    CompareHarness harness;
    QVERIFY(harness.isValid());
    const QString violation = harness.run(input.readAll());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
}

QTEST_GUILESS_MAIN(tst_CompareRegressions)
#include "tst_compareregressions.moc"
