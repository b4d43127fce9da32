#include "expectedlines.h"
#include "testdocument.h"

#include <QtTest>

#include <QProcess>

// The simple reader on the main thread, whose stack the shell's `ulimit -s` sizes: glibc
// reports it from RLIMIT_STACK, and an unlimited one is read as a capped one.
class tst_MainThreadStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nesting_data();
    void nesting();
};

namespace {

// The test's helper that runs the simple reading on its main thread (stackprobe.cpp).
const QString probePath = QStringLiteral(STACKPROBE_PATH);

// An outer VALID_ELEMENT and an inner INVALID_ELEMENT with plain elements between them, so
// that the inner one stands at the given depth.
QByteArray nestedDocument(int depth)
{
    return "<VALID_ELEMENT TEXT=\"outer\">" + QByteArray("<e>").repeated(depth - 2)
            + "<INVALID_ELEMENT TEXT=\"inner\"/>" + QByteArray("</e>").repeated(depth - 2)
            + "</VALID_ELEMENT>";
}

} // namespace

void tst_MainThreadStack::initTestCase()
{
    QVERIFY(QFileInfo(probePath).isExecutable());
}

void tst_MainThreadStack::nesting_data()
{
    QTest::addColumn<QString>("stackLimit");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readInFull");

    // clang-format off
    QTest::newRow("1 MiB, ordinary depth") << QStringLiteral("1024") << 1000 << true;
    QTest::newRow("1 MiB, a million levels") << QStringLiteral("1024") << 1000 * 1000 << false;
    QTest::newRow("8 MiB, deep") << QStringLiteral("8192") << 8000 << true;
    QTest::newRow("8 MiB, a million levels") << QStringLiteral("8192") << 1000 * 1000 << false;
    QTest::newRow("unlimited, deep") << QStringLiteral("unlimited") << 8000 << true;
    QTest::newRow("unlimited, a million levels") << QStringLiteral("unlimited") << 1000 * 1000 << false;
    // clang-format on
}

void tst_MainThreadStack::nesting()
{
    QFETCH(QString, stackLimit);
    QFETCH(int, depth);
    QFETCH(bool, readInFull);

    const TestDocument file(nestedDocument(depth));
    QVERIFY(file.isValid());
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's default message format, whatever the environment of the test run.
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    probe.setProcessEnvironment(environment);
    // 77: the limit cannot be set here (a lower hard limit), which is no fault of the reader.
    probe.start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"),
                  QStringLiteral("ulimit -s %1 || exit 77; exec \"$0\" \"$1\"").arg(stackLimit),
                  probePath, file.path() });
    QVERIFY(probe.waitForFinished(120 * 1000));
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 77)
        QSKIP("the stack limit cannot be set");
    const QByteArray errors = probe.readAllStandardError();
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             errors.right(2000).constData());

    const QStringList expected {
        ExpectedLines::header(Reading::Simple),
        ExpectedLines::report(Reading::Simple, "VALID_ELEMENT", "outer"),
        readInFull ? ExpectedLines::report(Reading::Simple, "INVALID_ELEMENT", "inner")
                   : ExpectedLines::simpleError(),
    };
    QCOMPARE(QString::fromUtf8(errors), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(tst_MainThreadStack)
#include "tst_mainthreadstack.moc"
