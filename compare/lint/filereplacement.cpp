#include "lint/filereplacement.h"

#include "core/heldfolder.h"

#include <QRandomGenerator>

#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/acl.h>

#include <cerrno>
#include <climits>
#include <cstdarg>

#include <fcntl.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

QString notRegular(mode_t mode)
{
    return QStringLiteral("is %1, not a regular file; --in-place replaces regular files only")
            .arg(describeFileType(mode));
}

// ".NAME.XXXXXX", NAME cut so that the whole fits in the longest name the folder takes.
QByteArray temporaryName(const QByteArray &name, long nameMax)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(7, '.');
    for (int i = 1; i < suffix.size(); ++i)
        suffix[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    const int room = int(qMax(0L, nameMax - 1 - suffix.size()));
    return '.' + name.left(room) + suffix;
}

// Takes the first message of a failed copy of extended attributes, with its errno.
struct AttributeErrors : error_context
{
    int error = 0;
    QString message;
};

void recordAttributeError(error_context *context, const char *format, ...)
{
    auto *errors = static_cast<AttributeErrors *>(context);
    if (errors->error != 0)
        return;
    errors->error = errno ? errno : EIO;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    errors->message = QString::fromLocal8Bit(text);
}

// A hook for tst_signalcleanup, off unless XML_FIX_GATE names a folder with two FIFOs, "begun"
// and "go": at each step of the commit that leaves something in the folder the fix writes the
// step's letter to the first and waits for a byte from the second, so that the test can end
// the command there.
void passFixGate(char step)
{
    static const QByteArray gate = qgetenv("XML_FIX_GATE");
    if (gate.isEmpty())
        return;
    const int begun = ::open((gate + "/begun").constData(), O_WRONLY | O_CLOEXEC);
    if (begun >= 0) {
        while (::write(begun, &step, 1) < 0 && errno == EINTR) {
        }
        ::close(begun);
    }
    const int go = ::open((gate + "/go").constData(), O_RDONLY | O_CLOEXEC);
    if (go >= 0) {
        char byte = 0;
        while (::read(go, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(go);
    }
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileReplacement::FileReplacement(const QByteArray &nativePath)
{
    const int slash = nativePath.lastIndexOf('/');
    if (slash < 0) {
        m_folder = QByteArrayLiteral(".");
        m_name = nativePath;
    } else {
        m_folder = slash == 0 ? QByteArrayLiteral("/") : nativePath.left(slash);
        m_name = nativePath.mid(slash + 1);
    }
}

FileReplacement::FileReplacement(int folderHandle, const QByteArray &name)
    : m_folder(QByteArrayLiteral(".")), m_name(name), m_givenFolderHandle(folderHandle)
{
}

FileReplacement::~FileReplacement()
{
    m_original.close();
    m_replacement.close();
    removeTemporary();
    for (int handle : { m_originalHandle, m_folderHandle }) {
        if (handle >= 0)
            ::close(handle);
    }
}

bool FileReplacement::fail(const QString &what, int error)
{
    m_errorString = error ? QStringLiteral("%1: %2").arg(what, qt_error_string(error)) : what;
    return false;
}

bool FileReplacement::openOriginal()
{
    m_folderHandle = m_givenFolderHandle >= 0
            ? ::fcntl(m_givenFolderHandle, F_DUPFD_CLOEXEC, 0)
            : ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderHandle < 0)
        return fail(qt_error_string(errno), 0);
    if (m_name.isEmpty())
        return fail(notRegular(S_IFDIR), 0);
    // Looked at before it is opened, so that a device or a FIFO is never opened at all.
    struct stat status = {};
    if (::fstatat(m_folderHandle, m_name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(qt_error_string(errno), 0);
    if (S_ISLNK(status.st_mode)) {
        return fail(QStringLiteral("is a symbolic link; --in-place would replace the link by a "
                                   "file: name the file it points to"),
                    0);
    }
    if (!S_ISREG(status.st_mode))
        return fail(notRegular(status.st_mode), 0);
    m_originalHandle = ::openat(m_folderHandle, m_name.constData(),
                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (m_originalHandle < 0 || ::fstat(m_originalHandle, &m_originalStatus) != 0)
        return fail(qt_error_string(errno), 0);
    if (!S_ISREG(m_originalStatus.st_mode))
        return fail(notRegular(m_originalStatus.st_mode), 0);
    if (m_originalStatus.st_nlink != 1) {
        return fail(QStringLiteral("has %1 hard links; --in-place would give only this name the "
                                   "fixed content: fix a copy and write it over the file "
                                   "instead")
                            .arg(qulonglong(m_originalStatus.st_nlink)),
                    0);
    }
    if (!m_original.open(m_originalHandle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(m_original.errorString(), 0);
    return true;
}

bool FileReplacement::begin()
{
    // Unnamed until it is complete (O_TMPFILE), so that a command killed meanwhile, even by
    // SIGKILL, leaves nothing behind; where the file system has no unnamed files, named and
    // removed on SIGINT, SIGTERM and SIGHUP. Mode 0600: a folder's default ACL then gives no
    // one but the owner any access.
    m_temporaryHandle = ::openat(m_folderHandle, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_temporaryHandle < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return fail(QStringLiteral("cannot write a temporary file in its folder"), errno);
    if (m_temporaryHandle < 0) {
        for (int attempt = 0; attempt < 100 && m_temporaryHandle < 0; ++attempt) {
            m_temporaryName = temporaryName(m_name, nameMax());
            m_temporaryHandle =
                    ::openat(m_folderHandle, m_temporaryName.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
            if (m_temporaryHandle < 0 && errno != EEXIST)
                break;
        }
        if (m_temporaryHandle < 0) {
            m_temporaryName.clear();
            return fail(QStringLiteral("cannot write a temporary file in its folder"), errno);
        }
        m_removal.holdFile(m_folderHandle, m_temporaryName);
    }
    if (!keepOwnerAndAcl())
        return false;
    if (!m_replacement.open(m_temporaryHandle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                            QFileDevice::DontCloseHandle)) {
        return fail(QStringLiteral("cannot write: %1").arg(m_replacement.errorString()), 0);
    }
    return true;
}

long FileReplacement::nameMax() const
{
    const long nameMax = ::fpathconf(m_folderHandle, _PC_NAME_MAX);
    return nameMax > 0 ? nameMax : NAME_MAX;
}

// The unnamed file, complete, given a name beside the original to be renamed from: through
// /proc, which any user may, or else by its descriptor, which needs CAP_DAC_READ_SEARCH.
bool FileReplacement::nameTemporary()
{
    if (!m_temporaryName.isEmpty())
        return true;
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_temporaryHandle);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(m_name, nameMax());
        int linked = ::linkat(AT_FDCWD, procPath.constData(), m_folderHandle, name.constData(),
                              AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(m_temporaryHandle, "", m_folderHandle, name.constData(),
                              AT_EMPTY_PATH);
        if (linked == 0) {
            m_temporaryName = name;
            m_removal.holdFile(m_folderHandle, m_temporaryName);
            return true;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    return fail(QStringLiteral("cannot write a temporary file in its folder"), error);
}

// Before any byte is written: the owner first (a change of owner drops the set-user-ID bit and
// the file's capabilities, which come after the content), then the original's access ACL,
// which replaces what the folder's default ACL gave and sets the permission bits.
bool FileReplacement::keepOwnerAndAcl()
{
    if (::fchown(m_temporaryHandle, m_originalStatus.st_uid, m_originalStatus.st_gid) != 0) {
        return fail(QStringLiteral("cannot keep its owner and group (user %1, group %2)")
                            .arg(m_originalStatus.st_uid)
                            .arg(m_originalStatus.st_gid),
                    errno);
    }
    acl_t acl = ::acl_get_fd(m_originalHandle);
    if (!acl) {
        // A file system without ACLs has no default ACL to inherit either.
        if (errno == ENOTSUP || errno == ENOSYS)
            return ::fchmod(m_temporaryHandle, m_originalStatus.st_mode & 0777) == 0
                    || fail(QStringLiteral("cannot keep its permissions"), errno);
        return fail(QStringLiteral("cannot read its ACL"), errno);
    }
    const int set = ::acl_set_fd(m_temporaryHandle, acl);
    const int error = errno;
    ::acl_free(acl);
    if (set != 0)
        return fail(QStringLiteral("cannot keep its ACL"), error);
    return true;
}

// After the content: writing would drop the set-user-ID and set-group-ID bits of a file not
// written by root, and the file's capabilities (security.capability) of any.
bool FileReplacement::keepModeAndAttributes()
{
    if (::fchmod(m_temporaryHandle, m_originalStatus.st_mode & 07777) != 0)
        return fail(QStringLiteral("cannot keep its mode %1")
                            .arg(m_originalStatus.st_mode & 07777, 4, 8, QLatin1Char('0')),
                    errno);
    // The default choice leaves out the ACLs, copied already, and what /etc/xattr.conf skips.
    AttributeErrors errors;
    errors.error = 0;
    static_cast<error_context &>(errors) = { recordAttributeError, nullptr, nullptr };
    const QByteArray original = m_folder + '/' + m_name;
    const QByteArray temporary = m_folder + '/' + m_temporaryName;
    if (::attr_copy_fd(original.constData(), m_originalHandle, temporary.constData(),
                       m_temporaryHandle, nullptr, &errors)
        != 0) {
        return fail(QStringLiteral("cannot keep its extended attributes"),
                    errors.error ? errors.error : errno);
    }
    return true;
}

bool FileReplacement::originalUnchanged()
{
    struct stat now = {};
    if (::fstat(m_originalHandle, &now) != 0)
        return fail(QStringLiteral("cannot look at it again"), errno);
    struct stat named = {};
    const bool stillNamed =
            ::fstatat(m_folderHandle, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == m_originalStatus.st_dev && named.st_ino == m_originalStatus.st_ino;
    if (!stillNamed || now.st_size != m_originalStatus.st_size
        || !sameTime(now.st_mtim, m_originalStatus.st_mtim)
        || !sameTime(now.st_ctim, m_originalStatus.st_ctim) || now.st_nlink != 1) {
        return fail(QStringLiteral("changed while being fixed; run the fix again"), 0);
    }
    return true;
}

bool FileReplacement::commit()
{
    if (m_temporaryHandle < 0)
        return fail(QStringLiteral("nothing to replace it with"), 0);
    m_replacement.close();
    if (!keepModeAndAttributes())
        return false;
    if (::fsync(m_temporaryHandle) != 0)
        return fail(QStringLiteral("cannot write"), errno);
    if (m_beforeCommit)
        m_beforeCommit();
    passFixGate('w');
    if (!originalUnchanged() || !nameTemporary())
        return false;
    passFixGate('n');
    if (::renameat(m_folderHandle, m_temporaryName.constData(), m_folderHandle, m_name.constData())
        != 0) {
        return fail(QStringLiteral("cannot replace it"), errno);
    }
    m_temporaryName.clear();
    m_removal.release();
    ::close(m_temporaryHandle);
    m_temporaryHandle = -1;
    // The new name lasts once the folder is on disk; a folder that cannot be synced (some
    // file systems refuse) still holds it.
    ::fsync(m_folderHandle);
    return true;
}

void FileReplacement::removeTemporary()
{
    if (m_temporaryHandle >= 0) {
        ::close(m_temporaryHandle);
        m_temporaryHandle = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        ::unlinkat(m_folderHandle, m_temporaryName.constData(), 0);
        m_temporaryName.clear();
        m_removal.release();
    }
}

} // namespace XmlLineBreaks
