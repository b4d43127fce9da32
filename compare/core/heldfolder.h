#ifndef HELDFOLDER_H
#define HELDFOLDER_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace XmlLineBreaks {

// What a file's type is called in a refusal: "a FIFO", "a symbolic link".
QString describeFileType(mode_t mode);

// Opens name, a plain name in the folder of folderHandle, for reading: no symbolic link
// followed, nothing waited for (a FIFO, a device), and anything but a regular file refused
// before a byte of it is read (one openat() and one fstat(): a name the walk found to be a
// regular file is not looked at first). Returns the descriptor, with status filled, or -1 with
// error set in words for the user.
int openRegularFileAt(int folderHandle, const QByteArray &name, struct stat &status,
                      QString &error);

// A folder of a walk, reached only through the descriptor of the folder it was found in, as
// rm -r and chown -R reach theirs: a folder that someone turns into a symbolic link or
// replaces by another one while the walk or the work on its files goes on is refused, never
// followed outside the tree. The folder named on the command line is held open for as long as
// anything below it is; a folder below it is open while it is read, while folders found in it
// wait to be read, and while the files expected of it are worked on, and is reopened from its
// parent's descriptor (and checked to be the same folder) whenever it is needed again. So a
// walk of any size holds about as many descriptors as its depth. Safe from any thread.
class HeldFolder
{
public:
    // The folder named on the command line, opened by its path as named (a link the user
    // names is the user's choice); null with error set where it cannot be.
    static std::shared_ptr<HeldFolder> openNamed(const QByteArray &path, QString &error);
    // A folder found in parent under name; opened when first held.
    HeldFolder(std::shared_ptr<HeldFolder> parent, const QByteArray &name);
    // The named folder's, for openNamed() alone.
    struct Named
    {
        QByteArray path;
        int handle;
    };
    explicit HeldFolder(const Named &named);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // The folder's descriptor, valid while the hold lasts.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold();

        bool isValid() const { return m_handle >= 0; }
        int handle() const { return m_handle; }
        QString errorString() const { return m_errorString; } // why it could not be opened

    private:
        friend class HeldFolder;
        void release();

        HeldFolder *m_folder = nullptr;
        int m_handle = -1;
        QString m_errorString;
        bool m_fileDone = false;
    };

    // Opens the folder where it is not open. The first hold of a found folder lets its parent
    // close once nothing else needs the parent.
    Hold hold();
    // A file of this folder that is still to be worked on: the folder is kept open from its
    // first one's hold until the last one is done, instead of being reopened for each.
    void expectFile();
    // A hold for one file expected of the folder, which is done with when the hold ends.
    Hold holdForFile();

    // Whether the walk's reading of the folder listed the configuration file's name: the
    // lookup of each document's configuration asks this, not the folder, which it would have to
    // open again with every folder above it. Unknown until the folder is read.
    enum class ConfigurationEntry { Unknown, Absent, Present };
    void setConfigurationEntry(ConfigurationEntry entry) { m_configurationEntry = entry; }
    ConfigurationEntry configurationEntry() const { return m_configurationEntry; }

    bool isNamed() const { return !m_parent; }
    // The folder it was found in; null for the named one.
    const std::shared_ptr<HeldFolder> &parent() const { return m_parent; }
    // Its name in its parent; the path as named for the named one.
    const QByteArray &name() const { return m_name; }

private:
    void releaseOne(bool fileDone);
    void closeIfUnneeded(); // with the lock held

    std::shared_ptr<HeldFolder> m_parent; // null for the folder named on the command line
    QByteArray m_name;
    std::mutex m_mutex;
    int m_handle = -1;
    int m_holds = 0;
    int m_childrenWaiting = 0; // found in it, not yet opened
    int m_filesExpected = 0;
    bool m_filesBegun = false;
    bool m_opened = false; // once: its identity is known, its parent no longer waits for it
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::atomic<ConfigurationEntry> m_configurationEntry { ConfigurationEntry::Unknown };
};

} // namespace XmlLineBreaks

#endif // HELDFOLDER_H
