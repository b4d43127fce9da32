#include "addresssanitizer.h"
#include "commandrun.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <unistd.h>

// The comparison of a file past Qt's limits on one array and one string (3 GiB, sparse, read
// under `ulimit -v` so that the scan cannot hold it either): each reading ends with its line,
// which names the limit, never with an abort.
class tst_LargeFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pastLimits_data();
    void pastLimits();

private:
    QTemporaryDir m_dir;
};

namespace {

constexpr qint64 fileBytes = qint64(3) << 30;
constexpr qint64 limitKiB = 600 * 1024;

// The bytes, then zeros up to fileBytes, in a hole that takes no space.
bool writeSparse(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
            && ::ftruncate(file.handle(), fileBytes) == 0;
}

} // namespace

void tst_LargeFiles::initTestCase()
{
#ifdef XML_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves far more address space than any such limit");
#endif
    QVERIFY(m_dir.isValid());
}

void tst_LargeFiles::pastLimits_data()
{
    QTest::addColumn<QByteArray>("start"); // the file's bytes before the zeros
    QTest::addColumn<QStringList>("errors"); // READING=TEXT of the JSON's errors, those listed

    const QString arrayLimit = QStringLiteral("preprocessed=cannot read the file: its %1 bytes "
                                              "are more than Qt 5 holds in one array (2147483615 "
                                              "bytes)")
                                       .arg(fileBytes);
    const QString textLimit = QStringLiteral("=out of memory: a text of it is longer than Qt 5 "
                                             "holds in one string (1073741807 characters), or "
                                             "memory ran out");
    const QString simpleReaderLimit =
            QStringLiteral("simple=out of memory: its %1 bytes are more than Qt 6's simple "
                           "reader reads (2147483647 bytes)")
                    .arg(fileBytes);
    const QString outOfMemory = QStringLiteral("preprocessed=out of memory");
    // The zeros are the root's text to Qt 5's simple reader and its DOM, past one string.
    QTest::newRow("a text past one string")
            << QByteArray("<r a=\"x\">")
            << (QT_VERSION_MAJOR == 5
                        ? QStringList { arrayLimit, QStringLiteral("simple") + textLimit,
                                        QStringLiteral("dom") + textLimit }
                        : QStringList { outOfMemory, simpleReaderLimit });
    QTest::newRow("zeros after the root")
            << QByteArray("<r a=\"x\"/>")
            << (QT_VERSION_MAJOR == 5
                        ? QStringList { arrayLimit,
                                        QStringLiteral("dom=error at 1:11: unexpected "
                                                       "character") }
                        : QStringList { outOfMemory, simpleReaderLimit });
}

void tst_LargeFiles::pastLimits()
{
    QFETCH(QByteArray, start);
    QFETCH(QStringList, errors);
    const QString path = m_dir.filePath(QStringLiteral("large.xml"));
    QVERIFY(writeSparse(path, start));

    const CommandRun run = runCommand(
            QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
              QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitKiB),
              QStringLiteral(COMMAND_PATH), QStringLiteral("--all"), QStringLiteral("--format"),
              QStringLiteral("json"), QStringLiteral("large.xml") },
            CommandSetup(m_dir.path()));
    QVERIFY2(run.status == 0, run.err.constData());
    const QJsonObject file = QJsonDocument::fromJson(run.out)
                                     .object()
                                     .value(QLatin1String("files"))
                                     .toArray()
                                     .first()
                                     .toObject();
    const QJsonObject ends = file.value(QLatin1String("errors")).toObject();
    for (const QString &error : errors) {
        const QString reading = error.section(QLatin1Char('='), 0, 0);
        QCOMPARE(reading + QLatin1Char('=')
                         + ends.value(reading).toObject().value(QLatin1String("text")).toString(),
                 error);
    }
}

QTEST_GUILESS_MAIN(tst_LargeFiles)
#include "tst_largefiles.moc"
