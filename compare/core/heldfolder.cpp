#include "core/heldfolder.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

QString systemError(int error)
{
    return qt_error_string(error);
}

} // namespace

QString describeFileType(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("not a regular file");
}

int openRegularFileAt(int folderHandle, const QByteArray &name, struct stat &status, QString &error)
{
    // Opened without following a link or waiting, and looked at before a byte is read. The
    // walk has been told by the folder that the entry is a regular file; one replaced by a
    // FIFO meanwhile opens at once and is refused here. (A device node put in its place would
    // be opened before it is refused: only root makes one, and a look at the name first cost
    // a call more for each file, on the file-table lock that the walk's threads share.)
    const int handle = ::openat(folderHandle, name.constData(),
                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (handle < 0) {
        error = errno == ELOOP ? QStringLiteral("is a symbolic link, not a regular file: not read")
                               : systemError(errno);
        return -1;
    }
    if (::fstat(handle, &status) != 0) {
        error = systemError(errno);
        ::close(handle);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        error = QStringLiteral("is %1, not a regular file: not read")
                        .arg(describeFileType(status.st_mode));
        ::close(handle);
        return -1;
    }
    return handle;
}

std::shared_ptr<HeldFolder> HeldFolder::openNamed(const QByteArray &path, QString &error)
{
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        error = systemError(errno);
        return nullptr;
    }
    return std::make_shared<HeldFolder>(Named { path, handle });
}

HeldFolder::HeldFolder(const Named &named)
    : m_name(named.path), m_handle(named.handle), m_opened(true)
{
}

HeldFolder::HeldFolder(std::shared_ptr<HeldFolder> parent, const QByteArray &name)
    : m_parent(std::move(parent)), m_name(name)
{
    const std::lock_guard<std::mutex> lock(m_parent->m_mutex);
    ++m_parent->m_childrenWaiting;
}

HeldFolder::~HeldFolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
    if (m_parent && !m_opened) {
        const std::lock_guard<std::mutex> lock(m_parent->m_mutex);
        --m_parent->m_childrenWaiting;
        m_parent->closeIfUnneeded();
    }
}

HeldFolder::Hold HeldFolder::hold()
{
    Hold result;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handle < 0) {
        // Reached through the parent alone, never by a path: a link in its place is refused
        // (O_NOFOLLOW), and another folder moved there is told by its identity.
        Hold parent = m_parent->hold();
        if (!parent.isValid()) {
            result.m_errorString = parent.errorString();
        } else {
            const int handle = ::openat(parent.handle(), m_name.constData(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
            struct stat status = {};
            if (handle < 0) {
                result.m_errorString = errno == ELOOP || errno == ENOTDIR
                        ? QStringLiteral("the folder became a symbolic link or a file while the "
                                         "walk went on: not followed")
                        : systemError(errno);
            } else if (::fstat(handle, &status) != 0) {
                result.m_errorString = systemError(errno);
                ::close(handle);
            } else if (m_inode != 0 && (status.st_dev != m_device || status.st_ino != m_inode)) {
                result.m_errorString = QStringLiteral("the folder was replaced by another one "
                                                      "while the walk went on: not followed");
                ::close(handle);
            } else {
                m_handle = handle;
                m_device = status.st_dev;
                m_inode = status.st_ino;
            }
        }
        if (!m_opened) {
            // Tried once: the parent no longer waits for it, whether it opened or not.
            m_opened = true;
            const std::lock_guard<std::mutex> parentLock(m_parent->m_mutex);
            --m_parent->m_childrenWaiting;
            m_parent->closeIfUnneeded();
        }
        if (m_handle < 0)
            return result;
    }
    ++m_holds;
    result.m_folder = this;
    result.m_handle = m_handle;
    return result;
}

void HeldFolder::expectFile()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_filesExpected;
}

HeldFolder::Hold HeldFolder::holdForFile()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_filesBegun = true;
    }
    Hold result = hold();
    if (result.isValid()) {
        result.m_fileDone = true;
    } else {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_filesExpected;
        closeIfUnneeded();
    }
    return result;
}

void HeldFolder::releaseOne(bool fileDone)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    --m_holds;
    if (fileDone)
        --m_filesExpected;
    closeIfUnneeded();
}

void HeldFolder::closeIfUnneeded()
{
    // The named folder stays open: nothing could reopen it safely.
    if (!m_parent || m_handle < 0 || m_holds > 0 || m_childrenWaiting > 0)
        return;
    if (m_filesBegun && m_filesExpected > 0)
        return;
    ::close(m_handle);
    m_handle = -1;
}

HeldFolder::Hold::Hold(Hold &&other) noexcept
    : m_folder(other.m_folder),
      m_handle(other.m_handle),
      m_errorString(std::move(other.m_errorString)),
      m_fileDone(other.m_fileDone)
{
    other.m_folder = nullptr;
    other.m_handle = -1;
}

HeldFolder::Hold &HeldFolder::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_folder = other.m_folder;
        m_handle = other.m_handle;
        m_errorString = std::move(other.m_errorString);
        m_fileDone = other.m_fileDone;
        other.m_folder = nullptr;
        other.m_handle = -1;
    }
    return *this;
}

HeldFolder::Hold::~Hold()
{
    release();
}

void HeldFolder::Hold::release()
{
    if (m_folder)
        m_folder->releaseOne(m_fileDone);
    m_folder = nullptr;
    m_handle = -1;
}

} // namespace XmlLineBreaks
