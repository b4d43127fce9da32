#include <QtTest>

#include <QProcess>

// The tests end a hang through QtTest's watchdog (QTEST_FUNCTION_TIMEOUT, 300 s unless the
// test's CMake sets more): a row that hangs aborts the test, naming the function and the row.
// Whether the rows of one function share the bound is a race in QtTest (its watchdog thread
// starts a fresh wait only if it wakes between two rows: usually it does not, and the rows
// count together), so a function with many rows (tst_corpus has thousands) must fit in the
// bound as a whole, and only a single row is sure to be cut off.
class tst_FunctionTimeout : public QObject
{
    Q_OBJECT

private slots:
    void boundsTheWholeFunction();
};

void tst_FunctionTimeout::boundsTheWholeFunction()
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QStringLiteral("1000"));
    // No debugger attached for a stack: it only slows the test down.
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QStringLiteral(HELPER_PATH), QStringList());
    QVERIFY2(helper.waitForFinished(30 * 1000), qPrintable(helper.errorString()));
    const QString output = QString::fromLocal8Bit(helper.readAll());

    // The second row alone outlasts the bound: the process is aborted there, naming the function
    // and the row, and the third row never runs.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(QLatin1String("PASS   : FunctionTimeoutHelper::rows(first)")),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String(
                     "QFATAL : FunctionTimeoutHelper::rows(second) Test function timed out")),
             qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("rows(third)")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_FunctionTimeout)
#include "tst_functiontimeout.moc"
