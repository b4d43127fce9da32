#include "filestate.h"
#include "lint/filereplacement.h"
#include "lint/fullwrite.h"
#include "syncrecorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace XmlLineBreaks;

// The replacement under --fix --in-place: the new content in a new file that keeps the
// original's owner, group, mode, ACL and extended attributes, or nothing replaced at all.
class tst_FileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void replace_data();
    void replace();
    void temporaryNeverWider();
    void changedWhileFixed_data();
    void changedWhileFixed();
    void syncedBeforeRename();
    void fileTooLarge();
};

namespace {

const QByteArray before("<r a=\"x\ny\"/>\n");
const QByteArray after("<r a=\"x&#10;y\"/>\n");
constexpr uint nobody = 65534;
constexpr uint users = 100;

enum class Setup {
    Plain,
    OtherOwner,
    Group,
    SetUserId,
    SetGroupId,
    Sticky,
    Acl,
    FolderDefaultAcl,
    ExtendedAttribute,
    LongestName,
    Fifo,
    HardLink,
    SymbolicLink,
    Folder,
    Missing,
};

// What happens to the original between its opening and the replacement.
enum class Change {
    Appended, // its time put back
    SameSizeLater, // written again at the same size, a second later
    SameSizeANanosecondLater,
    SameSizeTimeRestored, // as rsync -t --inplace does: only the status change time tells
    MovedAsideAndWrittenAgain, // the name given to another file of the same size and mode
    HardLinkAdded,
};

// The kernel's name for a file of the folder that has none: "FOLDER/#INODE (deleted)".
bool isUnnamedIn(const QByteArray &path, const QByteArray &folder)
{
    return path.startsWith(folder + "/#") && path.endsWith(" (deleted)");
}

// The path in /proc of this process's descriptor of such a file, or nothing.
QByteArray unnamedFileIn(const QString &folder)
{
    const QByteArray canonical = QFile::encodeName(folder);
    const QDir handles(QStringLiteral("/proc/self/fd"));
    for (const QString &handle :
         handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(handles.filePath(handle));
        char target[4096];
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        if (size > 0 && isUnnamedIn(QByteArray(target, int(size)), canonical))
            return link;
    }
    return QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Change)

namespace {

bool isRoot()
{
    return ::geteuid() == 0;
}

// Makes the file of the row; an empty string when it could, else why the test is skipped.
QString prepare(Setup setup, const QString &folder, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (setup == Setup::Missing)
        return QString();
    if (setup == Setup::Fifo)
        return ::mkfifo(native.constData(), 0644) == 0 ? QString() : qt_error_string(errno);
    if (setup == Setup::Folder)
        return QDir(folder).mkdir(QFileInfo(path).fileName()) ? QString()
                                                              : QStringLiteral("no folder");
    if (!writeFile(path, before))
        return QStringLiteral("cannot write %1").arg(path);
    ::chmod(native.constData(), 0640);
    // The file has no ACL of its own; a new one in the folder would take the default.
    if (setup == Setup::FolderDefaultAcl
        && !setAclText(QFile::encodeName(folder), "u::rwx,u:65534:rw-,g::r-x,m::rwx,o::---", true))
        return QStringLiteral("no ACLs here: %1").arg(qt_error_string(errno));
    switch (setup) {
    case Setup::OtherOwner:
        if (!isRoot() || ::chown(native.constData(), nobody, nobody) != 0)
            return QStringLiteral("giving a file to another user needs root");
        break;
    case Setup::Group:
        if (!isRoot() || ::chown(native.constData(), nobody, users) != 0)
            return QStringLiteral("giving a file to another group needs root");
        break;
    case Setup::SetUserId:
        ::chmod(native.constData(), 04755);
        break;
    case Setup::SetGroupId:
        ::chmod(native.constData(), 02755);
        break;
    case Setup::Sticky:
        ::chmod(native.constData(), 01644);
        break;
    case Setup::Acl:
        if (!setAclText(native, "u::rw-,u:0:rw-,g::r--,m::r--,o::---", false))
            return QStringLiteral("no ACLs here: %1").arg(qt_error_string(errno));
        break;
    case Setup::ExtendedAttribute:
        if (::setxattr(native.constData(), "user.x", "kept", 4, 0) != 0)
            return QStringLiteral("no user attributes here: %1").arg(qt_error_string(errno));
        break;
    case Setup::HardLink:
        if (::link(native.constData(), QFile::encodeName(path + QStringLiteral(".2"))) != 0)
            return qt_error_string(errno);
        break;
    case Setup::SymbolicLink: {
        const QByteArray target = native + ".target";
        if (::rename(native.constData(), target.constData()) != 0
            || ::symlink(target.constData(), native.constData()) != 0)
            return qt_error_string(errno);
        break;
    }
    default:
        break;
    }
    return QString();
}

} // namespace

void tst_FileReplacement::replace_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: replaced
    QTest::addColumn<uint>("uid"); // of the file after, ~0u: the test's own
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("acl"); // the access ACL after, short and numeric
    QTest::addColumn<QByteArray>("attribute"); // user.x after

    const uint self = ~0u;
    const QString name = QStringLiteral("doc.xml");
    const QString minimal = QStringLiteral("u::rw-,g::r--,o::---");
    const auto row = [&](const char *title, Setup setup) -> QTestData & {
        return QTest::newRow(title) << setup << name;
    };
    row("plain", Setup::Plain) << QString() << self << self << 0640u << minimal << QByteArray();
    row("another user's", Setup::OtherOwner)
            << QString() << nobody << nobody << 0640u << minimal << QByteArray();
    row("a group", Setup::Group) << QString() << nobody << users << 0640u << minimal
                                 << QByteArray();
    row("set-user-ID", Setup::SetUserId) << QString() << self << self << 04755u
                                         << QStringLiteral("u::rwx,g::r-x,o::r-x") << QByteArray();
    row("set-group-ID", Setup::SetGroupId)
            << QString() << self << self << 02755u << QStringLiteral("u::rwx,g::r-x,o::r-x")
            << QByteArray();
    row("sticky", Setup::Sticky) << QString() << self << self << 01644u
                                 << QStringLiteral("u::rw-,g::r--,o::r--") << QByteArray();
    row("an ACL", Setup::Acl) << QString() << self << self << 0640u
                              << QStringLiteral("u::rw-,u:0:rw-,g::r--,m::r--,o::---")
                              << QByteArray();
    row("a folder's default ACL", Setup::FolderDefaultAcl)
            << QString() << self << self << 0640u << minimal << QByteArray();
    row("an extended attribute", Setup::ExtendedAttribute)
            << QString() << self << self << 0640u << minimal << QByteArray("kept");
    QTest::newRow("a 255-byte name")
            << Setup::LongestName << QString(251, QLatin1Char('n')) + QStringLiteral(".xml")
            << QString() << self << self << 0640u << minimal << QByteArray();
    row("a FIFO", Setup::Fifo) << QStringLiteral("is a FIFO, not a regular file") << self << self
                               << 0644u << QString() << QByteArray();
    row("a hard link", Setup::HardLink) << QStringLiteral("has 2 hard links") << self << self
                                        << 0640u << minimal << QByteArray();
    row("a symbolic link", Setup::SymbolicLink) << QStringLiteral("is a symbolic link") << self
                                                << self << 0640u << minimal << QByteArray();
    row("a folder", Setup::Folder) << QStringLiteral("is a folder, not a regular file") << self
                                   << self << 0u << QString() << QByteArray();
    row("missing", Setup::Missing) << QStringLiteral("No such file or directory") << self << self
                                   << 0u << QString() << QByteArray();
}

void tst_FileReplacement::replace()
{
    QFETCH(Setup, setup);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    QFETCH(QString, acl);
    QFETCH(QByteArray, attribute);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    const QString skip = prepare(setup, folder.path(), path);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));

    FileReplacement replacement(QFile::encodeName(path));
    const bool replaced = replacement.openOriginal() && replacement.original().readAll() == before
            && replacement.begin() && replacement.replacement().write(after) == after.size()
            && replacement.commit();
    if (refusal.isEmpty()) {
        QVERIFY2(replaced, qPrintable(replacement.errorString()));
    } else {
        QVERIFY(!replaced);
        QVERIFY2(replacement.errorString().contains(refusal),
                 qPrintable(replacement.errorString()));
    }

    // Only the named file is left in the folder: no temporary one.
    const QStringList left = QDir(folder.path())
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot);
    for (const QString &entry : left)
        QVERIFY2(entry == name || entry.startsWith(name + QLatin1Char('.')), qPrintable(entry));
    if (setup == Setup::Missing || setup == Setup::Folder)
        return;

    const FileState state = fileState(QFile::encodeName(path), true);
    if (setup != Setup::Fifo)
        QCOMPARE(state.bytes, refusal.isEmpty() ? after : before);
    QCOMPARE(state.uid, uid == ~0u ? uint(::geteuid()) : uid);
    QCOMPARE(state.gid, gid == ~0u ? uint(::getegid()) : gid);
    QCOMPARE(state.mode, mode);
    if (!acl.isEmpty())
        QCOMPARE(state.acl, acl);
    QCOMPARE(state.attribute, attribute);
}

// A folder whose default ACL gives another user access: the temporary file, at every moment
// it exists, gives that user nothing, and the original's plain bits take over.
void tst_FileReplacement::temporaryNeverWider()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!setAclText(QFile::encodeName(folder.path()), "u::rwx,u:65534:rw-,g::r-x,m::rwx,o::---",
                    true))
        QSKIP(qPrintable(QStringLiteral("no ACLs here: %1").arg(qt_error_string(errno))));
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeFile(path, before));

    FileReplacement replacement(QFile::encodeName(path));
    QVERIFY(replacement.openOriginal());
    QVERIFY2(replacement.begin(), qPrintable(replacement.errorString()));
    // Unnamed while it is written: nothing in the folder, reached here through its descriptor.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("doc.xml") });
    const QByteArray temporaryPath = unnamedFileIn(QDir(folder.path()).canonicalPath());
    QVERIFY(!temporaryPath.isEmpty());
    QCOMPARE(fileState(temporaryPath, true).acl, fileState(QFile::encodeName(path), true).acl);
    QVERIFY(replacement.replacement().write(after) == after.size());
    QVERIFY(replacement.commit());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("doc.xml") });
}

// Every change the check looks for: the size, the modification time (to the nanosecond, since a
// change of the same size may come within the same second), the status change time (for a
// modification time put back), the file the name stands for, and its links. The change is never
// overwritten.
void tst_FileReplacement::changedWhileFixed_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("bytes"); // the file's after

    const QByteArray sameSize("<r a=\"x\nz\"/>\n");
    QCOMPARE(sameSize.size(), before.size());
    QTest::newRow("appended, the time put back")
            << Change::Appended << before + "<!-- appended -->\n";
    QTest::newRow("the same size, a second later") << Change::SameSizeLater << sameSize;
    QTest::newRow("the same size, a nanosecond later")
            << Change::SameSizeANanosecondLater << sameSize;
    QTest::newRow("the same size, the time put back") << Change::SameSizeTimeRestored << sameSize;
    QTest::newRow("moved aside, and a file of the same size written in its place")
            << Change::MovedAsideAndWrittenAgain << sameSize;
    QTest::newRow("a hard link added") << Change::HardLinkAdded << before;
}

void tst_FileReplacement::changedWhileFixed()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, bytes);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(writeFile(path, before));
    struct stat original = {};
    QVERIFY(::stat(native.constData(), &original) == 0);
    // Times are set, not waited for: the clock may not move between two writes.
    timespec times[2] = { original.st_atim, original.st_mtim };
    if (change == Change::SameSizeANanosecondLater) {
        times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
        // Keeps the probe's time of 1 ns past the second, or the row cannot hold here.
        const QString probe = folder.filePath(QStringLiteral("probe"));
        QVERIFY(writeFile(probe, QByteArray()));
        const timespec probeTimes[2] = { { 1, 1 }, { 1, 1 } };
        struct stat probed = {};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(probe).constData(), probeTimes, 0) == 0
                && ::stat(QFile::encodeName(probe).constData(), &probed) == 0);
        if (probed.st_mtim.tv_nsec != 1)
            QSKIP("this file system keeps no nanoseconds of a file's time");
    } else if (change != Change::Appended && change != Change::SameSizeTimeRestored) {
        times[1].tv_sec += 1;
    }

    FileReplacement replacement(native);
    QVERIFY(replacement.openOriginal());
    QVERIFY(replacement.begin());
    QVERIFY(replacement.replacement().write(after) == after.size());
    replacement.setBeforeCommitHook([&] {
        switch (change) {
        case Change::Appended: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("<!-- appended -->\n");
            file.close();
            // Only the size tells.
            QVERIFY(::utimensat(AT_FDCWD, native.constData(), times, 0) == 0);
            break;
        }
        case Change::SameSizeTimeRestored: {
            // The system's clock for status change times moves a tick at a time: the write
            // waits for the tick after the original's, which a probe file's time shows.
            const QByteArray probe = QFile::encodeName(folder.filePath(QStringLiteral("tick")));
            for (struct stat probed = original; probed.st_ctim.tv_sec == original.st_ctim.tv_sec
                 && probed.st_ctim.tv_nsec == original.st_ctim.tv_nsec;) {
                QVERIFY(writeFile(QFile::decodeName(probe), QByteArray()));
                QVERIFY(::stat(probe.constData(), &probed) == 0);
            }
        }
            Q_FALLTHROUGH();
        case Change::SameSizeLater:
        case Change::SameSizeANanosecondLater: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write(bytes) == bytes.size());
            file.close();
            QVERIFY(::utimensat(AT_FDCWD, native.constData(), times, 0) == 0);
            break;
        }
        case Change::MovedAsideAndWrittenAgain:
            // As an editor keeps a backup: nothing that the original's handle shows has changed,
            // its link included.
            QVERIFY(::rename(native.constData(), native + "~") == 0);
            QVERIFY(writeFile(path, bytes));
            QVERIFY(::chmod(native.constData(), original.st_mode & 07777) == 0);
            QVERIFY(::utimensat(AT_FDCWD, native.constData(), times, 0) == 0);
            break;
        case Change::HardLinkAdded:
            QVERIFY(::link(native.constData(), native + ".2") == 0);
            break;
        }
    });
    QVERIFY(!replacement.commit());
    QCOMPARE(replacement.errorString(),
             QStringLiteral("changed while being fixed; run the fix again"));
    QCOMPARE(fileState(native, true).bytes, bytes);
}

// The new content is on disk before the name points to it, so that a crash just after the
// rename cannot leave the file empty; and the new name is on disk once the folder is synced.
void tst_FileReplacement::syncedBeforeRename()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeFile(path, before));
    const QByteArray canonicalFolder = QFile::encodeName(QDir(folder.path()).canonicalPath());
    const QByteArray canonicalPath = canonicalFolder + "/doc.xml";

    FileReplacement replacement(QFile::encodeName(path));
    SyncRecorder::start();
    const bool replaced = replacement.openOriginal() && replacement.begin()
            && replacement.replacement().write(after) == after.size() && replacement.commit();
    const QVector<SyncRecorder::Call> calls = SyncRecorder::stop();
    QVERIFY2(replaced, qPrintable(replacement.errorString()));
    QCOMPARE(fileState(QFile::encodeName(path), true).bytes, after);

    const auto isRename = [&](const SyncRecorder::Call &call) {
        return call.kind == SyncRecorder::Call::Rename && call.to == canonicalPath;
    };
    const auto rename = std::find_if(calls.cbegin(), calls.cend(), isRename);
    QVERIFY2(rename != calls.cend(), "no rename to the file's name");
    QVERIFY(std::find_if(rename + 1, calls.cend(), isRename) == calls.cend());
    const QByteArray temporary = rename->path;
    QVERIFY2(temporary.startsWith(canonicalFolder + "/.doc.xml."), temporary.constData());
    const auto synced = [](const QByteArray &what) {
        return [what](const SyncRecorder::Call &call) {
            return call.kind == SyncRecorder::Call::Sync && call.path == what;
        };
    };
    // The temporary file is written and synced unnamed, then named for the rename.
    const auto syncedUnnamed = [&](const SyncRecorder::Call &call) {
        return call.kind == SyncRecorder::Call::Sync && isUnnamedIn(call.path, canonicalFolder);
    };
    QVERIFY2(std::any_of(calls.cbegin(), rename, synced(temporary))
                     || std::any_of(calls.cbegin(), rename, syncedUnnamed),
             "the temporary file is not synced before the rename");
    QVERIFY2(std::any_of(rename + 1, calls.cend(), synced(canonicalFolder)),
             "the folder is not synced after the rename");
}

// Past the file size limit (ulimit -f, with SIGXFSZ ignored as a shell may) the write fails with
// the system's reason, and the original stays.
void tst_FileReplacement::fileTooLarge()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeFile(path, before));

    FileReplacement replacement(QFile::encodeName(path));
    QVERIFY(replacement.openOriginal());
    QVERIFY(replacement.begin());
    rlimit saved = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    small.rlim_cur = 8;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // Qt's own write stops at the limit and says nothing: only the write of the rest fails.
    QIODevice &device = replacement.replacement();
    const qint64 cut = device.write(after);
    const QString silent = device.errorString();
    const bool written = writeFully(device, after.constData() + cut, after.size() - cut);
    const QString error = device.errorString();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(cut, qint64(small.rlim_cur));
    QCOMPARE(silent, QStringLiteral("Unknown error"));
    QVERIFY(!written);
    QCOMPARE(error, qt_error_string(EFBIG));
    QCOMPARE(fileState(QFile::encodeName(path), true).bytes, before);
}

QTEST_GUILESS_MAIN(tst_FileReplacement)
#include "tst_filereplacement.moc"
