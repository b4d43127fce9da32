#include "processticks.h"

#include <QtTest>

#include <QFile>
#include <QProcess>

#include <unistd.h>

// The built program itself, run on the shipped document: its whole standard error, byte for
// byte, and that it then idles instead of exiting.
class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheDocumentAndIdles_data();
    void readsTheDocumentAndIdles();

private:
    QByteArray m_expected;
};

void tst_Program::initTestCase()
{
    QFile expected(QFINDTESTDATA("data/xml_example.expected"));
    QVERIFY2(expected.open(QIODevice::ReadOnly), "the expected output is missing");
    m_expected = expected.readAll();
    QVERIFY(QFileInfo(QStringLiteral(PROGRAM_PATH)).isExecutable());
}

void tst_Program::readsTheDocumentAndIdles_data()
{
    QTest::addColumn<QStringList>("arguments");

    // clang-format off
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("a path") << QStringList { QStringLiteral("/etc/passwd") };
    QTest::newRow("options") << QStringList { QStringLiteral("--help"), QStringLiteral("-v"), QStringLiteral("--file=other.xml") };
    QTest::newRow("Qt's own options") << QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-qmljsdebugger=port:45321,block") };
    QTest::newRow("odd text") << QStringList { QString(), QStringLiteral(" "), QString::fromUtf8("\xC3\xA9\xE2\x80\xAE"), QStringLiteral("a\nb") };
    // clang-format on
}

void tst_Program::readsTheDocumentAndIdles()
{
    QFETCH(QStringList, arguments);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The output must be Qt's default one, whatever the environment of the test run.
    for (const char *name : { "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES", "QT_LOGGING_CONF",
                              "QT_LOGGING_TO_CONSOLE", "QT_FORCE_STDERR_LOGGING" })
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QDir::tempPath());
    program.start(QStringLiteral(PROGRAM_PATH), arguments);
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QByteArray output;
    QDeadlineTimer deadline(30000);
    while (output.size() < m_expected.size() && !deadline.hasExpired()
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        output += program.readAllStandardError();
    }
    // Anything the program might write after its readings would show up here.
    QTest::qWait(200);
    output += program.readAllStandardError();
    QCOMPARE(output, m_expected);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());

    // Idle: still running, and using no CPU.
    QCOMPARE(program.state(), QProcess::Running);
    const qint64 ticksBefore = cpuTicks(program.processId());
    QTest::qWait(500);
    const qint64 ticksAfter = cpuTicks(program.processId());
    QVERIFY(ticksBefore >= 0);
    QCOMPARE(ticksAfter, ticksBefore);
    QCOMPARE(program.state(), QProcess::Running);
    program.readAllStandardError();
    QCOMPARE(program.readAllStandardError(), QByteArray());

    program.terminate();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit); // ended by SIGTERM, as expected
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
