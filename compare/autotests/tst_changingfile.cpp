#include "comparison/documentcomparison.h"
#include "comparison/documentscan.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace XmlLineBreaks;

// A file that changes while the comparison reads it: changed between taking its size and
// reading its bytes, or between the scan and the readings, through the comparison's hook. The
// comparison fails, naming the change, and never stops on a signal.
class tst_ChangingFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void changed_data();
    void changed();
};

namespace {

enum class Change { None, Truncate, Empty, Append, SameSizeTimeKept };

QByteArray documentOf(int elements)
{
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<root>\n";
    for (int i = 0; i < elements; ++i)
        bytes += "  <VALID_ELEMENT TEXT=\"line " + QByteArray::number(i) + "\nsecond\"/>\n";
    return bytes + "</root>\n";
}

void change(const QString &path, Change change)
{
    const QByteArray name = QFile::encodeName(path);
    switch (change) {
    case Change::None:
        break;
    case Change::Truncate:
        QVERIFY(::truncate(name.constData(), 1000) == 0);
        break;
    case Change::Empty:
        QVERIFY(::truncate(name.constData(), 0) == 0);
        break;
    case Change::Append: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("<!-- more -->\n") > 0);
        break;
    }
    case Change::SameSizeTimeKept: {
        // As rsync -t --inplace does: other bytes of the same size, the time stamp put back.
        struct stat before = {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(40));
        QVERIFY(file.write("X") == 1);
        file.close();
        const struct timespec times[2] = { before.st_atim, before.st_mtim };
        QVERIFY(::utimensat(AT_FDCWD, name.constData(), times, 0) == 0);
        break;
    }
    }
}

} // namespace

void tst_ChangingFile::cleanup()
{
    setReadStepHook({});
}

void tst_ChangingFile::changed_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("failure");

    const auto row = [](const char *name, ReadStep step, Change change, const char *failure) {
        QTest::newRow(name) << int(step) << int(change) << QString::fromUtf8(failure);
    };
    row("unchanged", ReadStep::SizeTaken, Change::None, "");
    // Before its bytes are read: what was mapped would be gone, and reading it a signal.
    row("truncated before the scan", ReadStep::SizeTaken, Change::Truncate,
        "it shrank while it was read: it gave 1000 of its 8327 bytes");
    row("emptied before the scan", ReadStep::SizeTaken, Change::Empty,
        "it shrank while it was read: it gave 0 of its 8327 bytes");
    row("grown before the scan", ReadStep::SizeTaken, Change::Append,
        "it grew while it was read: past its 8327 bytes");
    // The readings read it again, each on its own.
    row("truncated before the readings", ReadStep::Scanned, Change::Truncate,
        "it changed while it was read");
    row("grown before the readings", ReadStep::Scanned, Change::Append,
        "it changed while it was read");
    row("same size, time put back, before the readings", ReadStep::Scanned,
        Change::SameSizeTimeKept, "it changed while it was read");
}

void tst_ChangingFile::changed()
{
    QFETCH(int, step);
    QFETCH(int, change);
    QFETCH(QString, failure);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(documentOf(200)), qint64(8327));
    }
    int changes = 0;
    setReadStepHook([&](ReadStep reached) {
        if (int(reached) == step) {
            ++changes;
            ::change(path, Change(change));
        }
    });
    ReadingSelection all;
    all.allElements = true;
    all.allAttributes = true;
    const DocumentComparison comparison = compareDocument(path, QStringLiteral("doc.xml"), all);
    QCOMPARE(changes, 1);
    if (failure.isEmpty()) {
        QVERIFY(!comparison.failure);
        QCOMPARE(comparison.elements.size(), 200);
        return;
    }
    QVERIFY(comparison.failure);
    QCOMPARE(comparison.failure->kind, FailureKind::Unreadable);
    QCOMPARE(comparison.failure->reason, failure);
    QCOMPARE(comparison.failure->fileName, QStringLiteral("doc.xml"));
    QCOMPARE(comparison.failure->exitStatus(), 2);
    // Nothing kept of bytes that changed, whether the scan or the readings read them.
    QVERIFY(comparison.elements.isEmpty());
    for (const ReadingEnd &end : comparison.ends) {
        QCOMPARE(end.failure, ReadingFailure::ReadFailed);
        QCOMPARE(end.message, failure);
    }
}

QTEST_GUILESS_MAIN(tst_ChangingFile)
#include "tst_changingfile.moc"
