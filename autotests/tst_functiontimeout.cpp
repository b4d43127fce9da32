#include <QtTest>

#include <QProcess>

// The tests end a hang through QtTest's watchdog (QTEST_FUNCTION_TIMEOUT, 300 s unless the
// test's CMake sets more). Its bound holds for a whole test function, all data rows of it
// together, not for each row: a function with many rows (tst_corpus has thousands) must fit
// in it whole.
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

    // Three rows of 400 ms each, none near the bound alone: the third one ends past it, and
    // the process is aborted there, naming the function and the row.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(QLatin1String("PASS   : FunctionTimeoutHelper::rows(second)")),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String(
                     "QFATAL : FunctionTimeoutHelper::rows(third) Test function timed out")),
             qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_FunctionTimeout)
#include "tst_functiontimeout.moc"
