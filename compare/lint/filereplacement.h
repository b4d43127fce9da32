#ifndef FILEREPLACEMENT_H
#define FILEREPLACEMENT_H

#include "core/removalonsignal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <sys/stat.h>

namespace XmlLineBreaks {

// One file replaced atomically by new content, as --fix --in-place does: the original is opened
// once, read from that handle, and replaced by a temporary file in its folder that keeps what
// the original had (owner and group, the whole mode, every extended attribute and ACL). The
// temporary file is never readable by anyone who could not read the original: it is created
// with mode 0600 and given the original's owner and ACL before any byte is written.
//
// Only a regular file with a single link is replaced: a FIFO or a device has no content to
// replace, and a replaced hard link would leave its other names with the old content.
//
// Every step says why it failed, with the system's reason; nothing is replaced after a failure,
// and the temporary file is removed.
class FileReplacement
{
public:
    // The file's name as the system knows it, in bytes.
    explicit FileReplacement(const QByteArray &nativePath);
    // The file name in the folder of folderHandle, which is reached through that descriptor
    // alone, for every step: the original's opening, the temporary file, the check and the
    // rename. The descriptor is the caller's, to be kept open until the replacement is gone.
    FileReplacement(int folderHandle, const QByteArray &name);
    ~FileReplacement();
    Q_DISABLE_COPY(FileReplacement)

    // Opens the original without blocking (a FIFO is refused, never waited for).
    bool openOriginal();
    // The original's content, read from the handle openOriginal() opened.
    QFile &original() { return m_original; }
    qint64 originalSize() const { return qint64(m_originalStatus.st_size); }

    // Creates the temporary file, with the original's owner, group and ACL.
    bool begin();
    // Where the new content goes, once begin() succeeded.
    QIODevice &replacement() { return m_replacement; }

    // Gives the temporary file the original's mode and extended attributes, makes sure the
    // original did not change since it was opened (size, modification and status change
    // times, inode: a restored modification time still changes the status change time, which
    // no program can set) and puts the
    // temporary file in its place.
    bool commit();

    // Why the last step failed, in words for the user.
    QString errorString() const { return m_errorString; }

    // Runs in commit() after the content is written, before the original is looked at again:
    // lets a test change the file under the fix.
    void setBeforeCommitHook(std::function<void()> hook) { m_beforeCommit = std::move(hook); }

private:
    bool fail(const QString &what, int error);
    bool keepOwnerAndAcl();
    bool keepModeAndAttributes();
    bool originalUnchanged();
    long nameMax() const;
    bool nameTemporary();
    void removeTemporary();

    QByteArray m_folder; // the original's folder, "." for a bare name
    QByteArray m_name; // the original's name in its folder
    QByteArray m_temporaryName; // empty while the temporary file is unnamed
    RemovalOnSignal m_removal; // the temporary file's name, while it has one
    int m_givenFolderHandle = -1; // the caller's, which the replacement works through
    int m_folderHandle = -1;
    int m_originalHandle = -1;
    int m_temporaryHandle = -1;
    struct stat m_originalStatus = {};
    QFile m_original;
    QFile m_replacement;
    QString m_errorString;
    std::function<void()> m_beforeCommit;
};

} // namespace XmlLineBreaks

#endif // FILEREPLACEMENT_H
