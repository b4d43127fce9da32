#include "addresssanitizer.h"
#include "commandrun.h"

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

// The check and the fix under `ulimit -v`, on a document whose one value does not fit: memory
// that runs out, on any of their threads, is the file's failure and exit status 2, never an
// abort; the next file is still checked.
class tst_LintMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outOfMemory_data();
    void outOfMemory();

private:
    QTemporaryDir m_dir;
    QString m_largePath;
    QString m_smallPath;
};

namespace {

const QString commandPath = QStringLiteral(COMMAND_PATH);
// A value of 320 MiB with a line feed in every eight bytes: its text in one string takes
// twice that, and its 40 million findings more still, well past the limit.
constexpr qint64 valueMiB = 320;
constexpr qint64 limitKiB = 1024 * 1024;

bool writeLarge(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<R><VALID_ELEMENT TEXT=\"");
    const QByteArray chunk = QByteArray("abcdefg\n").repeated(128 * 1024);
    for (qint64 written = 0; written < valueMiB * 1024 * 1024; written += chunk.size())
        file.write(chunk);
    file.write("\"/></R>\n");
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace

void tst_LintMemory::initTestCase()
{
#ifdef XML_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves far more address space than any such limit");
#endif
    QVERIFY(m_dir.isValid());
    m_largePath = m_dir.filePath(QStringLiteral("large.xml"));
    m_smallPath = m_dir.filePath(QStringLiteral("small.xml"));
    QVERIFY(writeLarge(m_largePath));
    QFile small(m_smallPath);
    QVERIFY(small.open(QIODevice::WriteOnly));
    QVERIFY(small.write("<R><VALID_ELEMENT TEXT=\"a\nb\"/></R>\n") > 0);
}

void tst_LintMemory::outOfMemory_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("check") << QStringList { QStringLiteral("--check") };
    QTest::newRow("check, JSON") << QStringList { QStringLiteral("--check"),
                                                  QStringLiteral("--format=json") };
    QTest::newRow("fix") << QStringList { QStringLiteral("--fix") };
}

void tst_LintMemory::outOfMemory()
{
    QFETCH(QStringList, arguments);

    CommandSetup setup(m_dir.path());
    setup.outputFile = QProcess::nullDevice();
    QStringList files { QStringLiteral("large.xml") };
    // The check goes on to the next file; the fix of standard output takes one at a time.
    if (arguments.first() == QLatin1String("--check"))
        files << QStringLiteral("small.xml");
    const CommandRun run = runCommand(
            QStringLiteral("/bin/sh"),
            QStringList { QStringLiteral("-c"),
                          QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitKiB),
                          commandPath }
                    + arguments + files,
            setup);
    const QString errors = QString::fromUtf8(run.err);
    QVERIFY2(run.status == 2, qPrintable(errors));
    // The failure, then whatever the check's summary says after it.
    QCOMPARE(errors.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("xmllinebreaks-compare: large.xml: out of memory: the document, or "
                            "what was found in it, does not fit in memory"));
}

QTEST_GUILESS_MAIN(tst_LintMemory)
#include "tst_lintmemory.moc"
