#include "addresssanitizer.h"
#include "expectedlines.h"
#include "runnerprocess.h"

#include <QtTest>

#include <QTemporaryDir>

// A run under `ulimit -v` that a document does not fit in: each reading that runs out of
// memory writes its failure line, the next one runs, and the program idles as ever.
class tst_MemoryLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentLargerThanMemory();

private:
    QTemporaryDir m_dir;
    QString m_tinyPath;
    QString m_largePath;
};

namespace {

const QString runnerPath = QStringLiteral(READINGRUNNER_PATH);
// The large document's run of spaces: a text of this many characters takes twice as many
// bytes, more than the room the limit leaves above the runner's own needs.
constexpr qint64 spaceCount = 200 * 1024 * 1024;
constexpr qint64 roomKiB = 300 * 1024;

bool writeDocument(const QString &path, qint64 spaces)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<R><VALID_ELEMENT TEXT=\"first\"/>");
    const QByteArray chunk(1024 * 1024, ' ');
    for (qint64 written = 0; written < spaces; written += chunk.size())
        file.write(chunk.constData(), qMin(qint64(chunk.size()), spaces - written));
    file.write("<VALID_ELEMENT TEXT=\"last\"/></R>");
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace

void tst_MemoryLimit::initTestCase()
{
#ifdef XML_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves far more address space than any such limit");
#endif
    QVERIFY(QFileInfo(runnerPath).isExecutable());
    QVERIFY(m_dir.isValid());
    m_tinyPath = m_dir.filePath(QStringLiteral("tiny.xml"));
    m_largePath = m_dir.filePath(QStringLiteral("large.xml"));
    QVERIFY(writeDocument(m_tinyPath, 1));
    QVERIFY(writeDocument(m_largePath, spaceCount));
}

void tst_MemoryLimit::documentLargerThanMemory()
{
    // What the runner needs of its own: its address space on a document that takes nothing.
    qint64 ownKiB = -1;
    {
        RunnerProcess tiny(runnerPath, m_tinyPath);
        tiny.waitForOutput(300, 30 * 1000);
        QVERIFY2(tiny.isIdle(), qPrintable(tiny.state()));
        ownKiB = tiny.statusKiB("VmPeak");
    }
    QVERIFY(ownKiB > 0);

    RunnerProcess runner(runnerPath, m_largePath,
                         QStringLiteral("ulimit -v %1").arg(ownKiB + roomKiB));
    // Reading 1 cannot hold the text at all; the others stop at the run of spaces.
    QStringList expected { ExpectedLines::outOfMemory(Reading::Preprocessed) };
    for (Reading reading : { Reading::Replacement, Reading::Plain, Reading::Simple }) {
        expected << ExpectedLines::header(reading)
                 << ExpectedLines::report(reading, "VALID_ELEMENT", "first")
                 << ExpectedLines::outOfMemory(reading);
    }
    const QByteArray expectedOutput =
            (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const QByteArray output = runner.waitForOutput(expectedOutput.size(), 120 * 1000);
    QCOMPARE(QString::fromUtf8(output), QString::fromUtf8(expectedOutput));
    QVERIFY2(runner.isIdle(), qPrintable(runner.state()));
}

QTEST_GUILESS_MAIN(tst_MemoryLimit)
#include "tst_memorylimit.moc"
