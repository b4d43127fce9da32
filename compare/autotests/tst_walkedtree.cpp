#include "cli/configuration.h"
#include "cli/documentfiles.h"
#include "core/heldfolder.h"
#include "lint/documentbytes.h"
#include "lint/lintrun.h"

#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace XmlLineBreaks;

// A tree that someone changes between the walk and the work on its files: no change leads the
// check or the fix to a file outside the tree, and none makes them wait.
class tst_WalkedTree : public QObject
{
    Q_OBJECT

private slots:
    void changedAfterTheWalk_data();
    void changedAfterTheWalk();
    void changedBeforeTheFirstOpen();
    void configurationAfterTheWalk_data();
    void configurationAfterTheWalk();
    void fixLeftovers();
    void readThroughDescriptor_data();
    void readThroughDescriptor();
};

namespace {

const QByteArray brokenDocument = "<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>\n";

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QVector<LintFile> lintFiles(const QVector<DocumentFile> &listed)
{
    QVector<LintFile> files;
    for (const DocumentFile &file : listed) {
        files.append({ file.path, file.displayName, file.errorString, file.errorKind, file.folder,
                       file.name });
    }
    return files;
}

struct LintResult
{
    int status = -1;
    QString out;
    QString err;
};

LintResult lint(const QVector<LintFile> &files, bool fix)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    LintRunOptions options;
    options.fixInPlace = fix;
    options.jobs = 2;
    LintResult result;
    result.status = runLint(files, options, out, err);
    result.out = QString::fromUtf8(out.data());
    result.err = QString::fromUtf8(err.data());
    return result;
}

} // namespace

void tst_WalkedTree::changedAfterTheWalk_data()
{
    QTest::addColumn<bool>("fix");
    QTest::addColumn<QString>("change"); // what is done to proj/ once it is listed
    QTest::addColumn<QString>("error"); // said of proj/z/x.xml

    const char *const changes[][2] = {
        { "folder swapped for a link", "the folder became a symbolic link or a file" },
        { "folder swapped for another", "the folder was replaced by another one" },
        { "file swapped for a link", "is a symbolic link" },
        { "file swapped for a FIFO", "is a FIFO, not a regular file" },
        { "file swapped for a link to a FIFO", "is a symbolic link" },
    };
    for (const bool fix : { false, true }) {
        for (const auto &change : changes) {
            QTest::addRow("%s, %s", fix ? "fix" : "check", change[0])
                    << fix << QString::fromLatin1(change[0]) << QString::fromLatin1(change[1]);
        }
    }
}

void tst_WalkedTree::changedAfterTheWalk()
{
    QFETCH(bool, fix);
    QFETCH(QString, change);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : { "proj/a", "proj/z", "victim" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    QVERIFY(write(root.filePath(QStringLiteral("proj/a/first.xml")), brokenDocument));
    QVERIFY(write(root.filePath(QStringLiteral("proj/z/x.xml")), brokenDocument));
    const QString victim = root.filePath(QStringLiteral("victim/x.xml"));
    const QByteArray victimBytes = "<r><VALID_ELEMENT TEXT=\"secret\nline\"/></r>\n";
    QVERIFY(write(victim, victimBytes));
    QVERIFY(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo"))).constData(), 0600)
            == 0);

    const QVector<LintFile> files =
            lintFiles(listDocumentFiles({ root.filePath(QStringLiteral("proj")) }, {}));
    QCOMPARE(files.size(), 2);

    const QString folder = root.filePath(QStringLiteral("proj/z"));
    const QString file = root.filePath(QStringLiteral("proj/z/x.xml"));
    if (change == QLatin1String("folder swapped for a link")) {
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".old")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("victim")), folder));
    } else if (change == QLatin1String("folder swapped for another")) {
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".old")));
        QVERIFY(root.mkpath(QStringLiteral("proj/z")));
        QVERIFY(QFile::copy(victim, file));
    } else {
        QVERIFY(QFile::remove(file));
        if (change == QLatin1String("file swapped for a link"))
            QVERIFY(QFile::link(victim, file));
        else if (change == QLatin1String("file swapped for a FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(root.filePath(QStringLiteral("fifo")), file));
    }

    // Were the FIFO opened, the run would wait here for a writer that never comes.
    const LintResult result = lint(files, fix);
    QCOMPARE(result.status, 2);
    QVERIFY2(!result.out.contains(QLatin1String("victim")), qPrintable(result.out));
    QVERIFY2(result.err.contains(file + QLatin1String(": ") + error), qPrintable(result.err));
    // The file before it was checked or fixed as ever.
    const QString first = root.filePath(QStringLiteral("proj/a/first.xml"));
    if (fix)
        QVERIFY(!contentOf(first).contains('\n' + QByteArray("b")));
    else
        QVERIFY2(result.out.contains(first), qPrintable(result.out));
    // Nothing outside the tree was written, and nothing was left in its folder.
    QCOMPARE(contentOf(victim), victimBytes);
    QCOMPARE(QDir(root.filePath(QStringLiteral("victim")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("x.xml") });
}

// The walk's own step: a folder found in one that was read, changed before it is read itself.
void tst_WalkedTree::changedBeforeTheFirstOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("proj/z")));
    QVERIFY(root.mkpath(QStringLiteral("victim")));
    QString error;
    const std::shared_ptr<HeldFolder> proj =
            HeldFolder::openNamed(QFile::encodeName(root.filePath(QStringLiteral("proj"))), error);
    QVERIFY2(proj, qPrintable(error));
    HeldFolder z(proj, "z");
    QVERIFY(QFile::rename(root.filePath(QStringLiteral("proj/z")),
                          root.filePath(QStringLiteral("proj/z.old"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("victim")),
                        root.filePath(QStringLiteral("proj/z"))));
    const HeldFolder::Hold hold = z.hold();
    QVERIFY(!hold.isValid());
    QVERIFY2(hold.errorString().contains(QLatin1String("became a symbolic link")),
             qPrintable(hold.errorString()));
}

void tst_WalkedTree::configurationAfterTheWalk_data()
{
    QTest::addColumn<QString>("swapped"); // the folder of proj/ made into another, or empty
    QTest::addColumn<bool>("link"); // a link to victim/, else a copy of it
    QTest::addColumn<bool>("ownFile"); // proj/mid/z had a configuration file of its own
    QTest::addColumn<QString>("error"); // what the failure says, empty for none

    for (const bool ownFile : { false, true }) {
        const char *const own = ownFile ? ", with its own file" : "";
        QTest::addRow("nothing changed%s", own) << QString() << false << ownFile << QString();
        QTest::addRow("the document's folder, a link%s", own)
                << "mid/z" << true << ownFile << "became a symbolic link";
        QTest::addRow("a folder above it, a link%s", own)
                << "mid" << true << ownFile << "became a symbolic link";
        QTest::addRow("the document's folder, another%s", own)
                << "mid/z" << false << ownFile << "was replaced by another one";
        QTest::addRow("a folder above it, another%s", own)
                << "mid" << false << ownFile << "was replaced by another one";
    }
}

// A folder of the walk changed before the configuration of its files is looked for: the file
// of the folder it became is never read, and the run says why. Where the walk listed no
// configuration file in the document's folder, the lookup asks that listing, not the folder,
// and the check of the document finds the change; where it listed one, the lookup opens the
// folder and finds it.
void tst_WalkedTree::configurationAfterTheWalk()
{
    QFETCH(QString, swapped);
    QFETCH(bool, link);
    QFETCH(bool, ownFile);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : { "proj/mid/z", "victim/z" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    QVERIFY(write(root.filePath(QStringLiteral("proj/mid/z/x.xml")), brokenDocument));
    QVERIFY(write(root.filePath(QStringLiteral("victim/z/x.xml")), brokenDocument));
    for (const char *file : { "victim/.xmllinebreaks.ini", "victim/z/.xmllinebreaks.ini" })
        QVERIFY(write(root.filePath(QString::fromLatin1(file)), "ignore = XLB001\n"));
    const QString ownPath = root.filePath(QStringLiteral("proj/mid/z/.xmllinebreaks.ini"));
    if (ownFile)
        QVERIFY(write(ownPath, "ignore = XLB002\n"));

    const QVector<DocumentFile> files =
            listDocumentFiles({ root.filePath(QStringLiteral("proj")) }, {});
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.at(0).errorString.isEmpty(), qPrintable(files.at(0).errorString));

    if (!swapped.isEmpty()) {
        const QString folder = root.filePath(QStringLiteral("proj/") + swapped);
        const QString victim = swapped == QLatin1String("mid") ? QStringLiteral("victim")
                                                               : QStringLiteral("victim/z");
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".old")));
        if (link) {
            QVERIFY(QFile::link(root.filePath(victim), folder));
        } else {
            QVERIFY(root.mkpath(QStringLiteral("proj/") + swapped));
            QVERIFY(root.mkpath(QStringLiteral("proj/mid/z")));
            QVERIFY(write(root.filePath(QStringLiteral("proj/") + swapped
                                        + QStringLiteral("/.xmllinebreaks.ini")),
                          "ignore = XLB001\n"));
        }
    }

    ConfigurationFinder finder;
    std::optional<Failure> failure;
    const Configuration *configuration =
            finder.forFoundDocument(files.at(0).folder, files.at(0).path, failure);
    if (configuration && (!ownFile || !swapped.isEmpty()))
        QFAIL(qPrintable(QStringLiteral("read %1").arg(configuration->path)));
    if (ownFile && swapped.isEmpty()) {
        QVERIFY(configuration);
        QCOMPARE(configuration->path, ownPath);
    }
    if (error.isEmpty() || !ownFile) {
        if (failure)
            QFAIL(qPrintable(failureText(*failure)));
    }
    if (error.isEmpty())
        return;
    if (ownFile) {
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus(), 2);
        QVERIFY2(failureText(*failure).contains(error), qPrintable(failureText(*failure)));
        return;
    }
    const LintResult result = lint(lintFiles(files), false);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(error), qPrintable(result.err));
}

// What an in-place fix that was killed left beside a file is named, not checked or passed by.
void tst_WalkedTree::fixLeftovers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("proj")));
    for (const char *name : { "proj/a.xml", "proj/.a.xml.Ab12Cd", "proj/.other.xml.Ab12Cd",
                              "proj/.a.xml.Ab12C", "proj/.a.xml.Ab-2Cd" })
        QVERIFY(write(root.filePath(QString::fromLatin1(name)), "<r/>"));
    const QVector<DocumentFile> files =
            listDocumentFiles({ root.filePath(QStringLiteral("proj")) }, {});
    QStringList listed;
    for (const DocumentFile &file : files)
        listed.append(
                QDir(root.filePath(QStringLiteral("proj"))).relativeFilePath(file.displayName));
    // Sorted among the others; a name that is not one a fix writes, or beside no file the walk
    // takes, is left alone.
    QCOMPARE(listed, QStringList({ QStringLiteral(".a.xml.Ab12Cd"), QStringLiteral("a.xml") }));
    QCOMPARE(files.at(0).errorKind, FailureKind::FixLeftover);
    const LintResult result = lint(lintFiles(files), false);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(QLatin1String(".a.xml.Ab12Cd: left behind by an in-place fix")),
             qPrintable(result.err));
}

// A walked file is read through its descriptor at the size fstat() told, into the thread's
// array of the file before: every byte of it and nothing of the one before, whatever it was told
// and whatever the array held.
void tst_WalkedTree::readThroughDescriptor_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the file's
    QTest::addColumn<qint64>("told"); // the size given, as fstat() told it before a change
    QTest::addColumn<QByteArray>("before"); // what the array held

    const QByteArray document = brokenDocument.repeated(50);
    QTest::newRow("as told, into an empty array")
            << document << qint64(document.size()) << QByteArray();
    QTest::newRow("as told, into a larger array")
            << document << qint64(document.size()) << QByteArray(document.size() * 3, 'x');
    QTest::newRow("grown since it was told") << document << qint64(10) << QByteArray(20, 'x');
    QTest::newRow("grown past a block")
            << document.repeated(100) << qint64(document.size()) << QByteArray();
    QTest::newRow("shrunk since it was told")
            << document << qint64(document.size() * 2) << QByteArray(5, 'x');
    QTest::newRow("empty") << QByteArray() << qint64(0) << QByteArray(100, 'x');
}

void tst_WalkedTree::readThroughDescriptor()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, told);
    QFETCH(QByteArray, before);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.xml"));
    QVERIFY(write(path, bytes));
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(handle >= 0);
    QByteArray read = before;
    QString error;
    const bool ok = readDocumentBytes(handle, told, read, error);
    ::close(handle);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(read, bytes);
}

QTEST_GUILESS_MAIN(tst_WalkedTree)
#include "tst_walkedtree.moc"
