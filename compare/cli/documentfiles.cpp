#include "cli/documentfiles.h"

#include "cli/argumentbytes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace XmlLineBreaks {

namespace {

struct CompiledGlob
{
    QRegularExpression pattern;
    bool matchesPath = false; // a glob with a slash, matched against the path below the folder
};

QVector<CompiledGlob> compiled(const QStringList &globs)
{
    QVector<CompiledGlob> result;
    for (const QString &glob : globs) {
        result.append({ QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob)),
                        glob.contains(QLatin1Char('/')) });
    }
    return result;
}

bool matchesAny(const QVector<CompiledGlob> &globs, const QString &name, const QString &path)
{
    return std::any_of(globs.cbegin(), globs.cend(), [&](const CompiledGlob &glob) {
        return glob.pattern.match(glob.matchesPath ? path : name).hasMatch();
    });
}

enum class EntryType { File, Folder, Other };

// A folder's entry by name, with its type as the folder tells it: a walk of many files asks
// nothing of each file itself.
struct FolderEntry
{
    QString name;
    EntryType type;
    // Whether the name's bytes come back from its text: another name would open another file,
    // and the name is shown escaped.
    bool faithful = true;
};

EntryType typeOf(const QString &folderPath, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    // A link is taken as a file unless it leads to a folder, which is never followed; a link
    // that leads nowhere is a file that cannot be read, and is said so.
    const QFileInfo info(folderPath + QFile::decodeName(entry->d_name));
    if (info.isDir())
        return info.isSymLink() ? EntryType::Other : EntryType::Folder;
    return EntryType::File;
}

QString unfaithfulNameError()
{
    return QStringLiteral("the name is not valid in the locale's character encoding, so it "
                          "cannot be opened faithfully");
}

// The folder's entries, or why it cannot be read (QDir would list it as empty).
QString readFolder(const QString &folderPath, QVector<FolderEntry> &entries)
{
    DIR *folder = opendir(QFile::encodeName(folderPath).constData());
    if (!folder)
        return QString::fromLocal8Bit(std::strerror(errno));
    errno = 0;
    while (const dirent *entry = readdir(folder)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            errno = 0;
            continue;
        }
        // Decoded once, and encoded back to see that it is the same name.
        const QString decoded = QFile::decodeName(name);
        const bool faithful = QFile::encodeName(decoded) == name;
        entries.append({ faithful ? decoded : escapedFileName(name),
                         faithful ? typeOf(folderPath, entry) : EntryType::Other, faithful });
        if (!faithful && entry->d_type == DT_DIR)
            entries.last().type = EntryType::Folder;
        errno = 0;
    }
    const int readError = errno;
    closedir(folder);
    return readError != 0 ? QString::fromLocal8Bit(std::strerror(readError)) : QString();
}

// Which entries of a folder are taken. Each walker has its own: a regular expression is not
// to be matched from several threads at once.
class EntryChoice
{
public:
    explicit EntryChoice(const DocumentFileFilter &filter)
        : m_include(compiled(filter.includeGlobs)), m_exclude(compiled(filter.excludeGlobs))
    {
        for (const QString &extension : filter.extensions)
            m_extensions.insert(extension.toLower());
    }

    bool isExcluded(const QString &name, const QString &relativePath) const
    {
        return matchesAny(m_exclude, name, relativePath);
    }

    bool isChosen(const QString &name, const QString &relativePath) const
    {
        if (!m_include.isEmpty())
            return matchesAny(m_include, name, relativePath);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && m_extensions.contains(name.mid(dot + 1).toLower());
    }

private:
    const QVector<CompiledGlob> m_include;
    const QVector<CompiledGlob> m_exclude;
    QSet<QString> m_extensions;
};

class FolderWalk
{
public:
    FolderWalk(const QString &argument, const DocumentFileFilter &filter)
        : m_root(argument),
          m_prefix(argument.endsWith(QLatin1Char('/')) ? argument : argument + QLatin1Char('/')),
          m_filter(filter)
    {
    }

    QVector<DocumentFile> run()
    {
        // The system's reading of each folder takes most of a walk's time: walkers read
        // folders side by side, each taking the next folder found, until none is left and none
        // is being read. The files are sorted at the end, so the order they are found in does
        // not matter.
        m_waiting.append(QString());
        m_walkersLeft = qMax(1, QThread::idealThreadCount()) - 1;
        walk();
        // No folder is left to read: no walker is started any more.
        for (std::thread &walker : m_walkers)
            walker.join();

        std::sort(m_found.begin(), m_found.end(),
                  [](const Entry &a, const Entry &b) { return a.relativePath < b.relativePath; });
        QVector<DocumentFile> files;
        files.reserve(m_found.size());
        for (Entry &entry : m_found)
            files.append(std::move(entry.file));
        return files;
    }

private:
    struct Entry
    {
        QString relativePath;
        DocumentFile file;
    };

    void walk()
    {
        const EntryChoice choice(m_filter);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.isEmpty() || m_reading == 0; });
            if (m_waiting.isEmpty())
                break;
            const QString relativeFolder = m_waiting.takeLast();
            ++m_reading;
            lock.unlock();
            QVector<FolderEntry> entries;
            const QString error = readFolder(m_prefix + relativeFolder, entries);
            QStringList folders;
            QVector<Entry> found;
            take(choice, relativeFolder, entries, error, folders, found);
            lock.lock();
            m_waiting += folders;
            m_found += found;
            --m_reading;
            startWalkers();
            m_changed.notify_all();
        }
    }

    // Another walker for each folder waiting beyond those that walkers are free to take, as
    // long as the cores allow: a walk of one folder starts none. Called with the lock held.
    void startWalkers()
    {
        const int free = int(m_walkers.size()) + 1 - m_reading;
        for (int more = m_waiting.size() - free; more > 0 && m_walkersLeft > 0; --more) {
            // Where the system gives no more threads, those it gave read the rest.
            try {
                m_walkers.emplace_back([this] { walk(); });
            } catch (const std::system_error &) {
                m_walkersLeft = 0;
                break;
            }
            --m_walkersLeft;
        }
    }

    // The chosen files of a folder that was read, and its chosen folders to read next.
    void take(const EntryChoice &choice, const QString &relativeFolder,
              const QVector<FolderEntry> &entries, const QString &error, QStringList &folders,
              QVector<Entry> &found) const
    {
        const QString folderPath = m_prefix + relativeFolder;
        if (!error.isEmpty()) {
            const QString shown = relativeFolder.isEmpty() ? m_root : folderPath;
            found.append({ relativeFolder, { folderPath, shown, error } });
            return;
        }
        for (const FolderEntry &entry : entries) {
            const QString &name = entry.name;
            const QString relativePath = relativeFolder + name;
            if (choice.isExcluded(name, relativePath))
                continue;
            const bool chosenFolder =
                    entry.type == EntryType::Folder && !name.startsWith(QLatin1Char('.'));
            if (!entry.faithful) {
                if (chosenFolder || choice.isChosen(name, relativePath)) {
                    found.append({ relativePath,
                                   { QString(), m_prefix + relativePath, unfaithfulNameError() } });
                }
            } else if (chosenFolder) {
                folders.append(relativePath + QLatin1Char('/'));
            } else if (entry.type == EntryType::File && choice.isChosen(name, relativePath)) {
                const QString path = m_prefix + relativePath;
                found.append({ relativePath, { path, path, QString() } });
            }
        }
    }

    const QString m_root;
    const QString m_prefix;
    const DocumentFileFilter &m_filter;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_waiting; // folders found, to be read, below the root
    int m_reading = 0; // folders being read
    QVector<Entry> m_found;
    std::vector<std::thread> m_walkers; // besides the calling thread
    int m_walkersLeft = 0; // that may still be started
};

} // namespace

QStringList defaultDocumentExtensions()
{
    return {
        // Qt's own
        QStringLiteral("qhcp"),
        QStringLiteral("qhp"),
        QStringLiteral("qrc"),
        QStringLiteral("ts"),
        QStringLiteral("ui"),
        // XML itself, its schemas, stylesheets and web pages
        QStringLiteral("rng"),
        QStringLiteral("wsdl"),
        QStringLiteral("xht"),
        QStringLiteral("xhtml"),
        QStringLiteral("xml"),
        QStringLiteral("xsd"),
        QStringLiteral("xsl"),
        QStringLiteral("xslt"),
        // graphics, maps and media
        QStringLiteral("dae"),
        QStringLiteral("gpx"),
        QStringLiteral("kml"),
        QStringLiteral("mml"),
        QStringLiteral("musicxml"),
        QStringLiteral("svg"),
        QStringLiteral("x3d"),
        QStringLiteral("xspf"),
        // translations, documents and feeds
        QStringLiteral("atom"),
        QStringLiteral("dbk"),
        QStringLiteral("fodg"),
        QStringLiteral("fodp"),
        QStringLiteral("fods"),
        QStringLiteral("fodt"),
        QStringLiteral("opml"),
        QStringLiteral("rss"),
        QStringLiteral("xbel"),
        QStringLiteral("xlf"),
        QStringLiteral("xliff"),
        // user interfaces, settings and builds of other toolkits
        QStringLiteral("csproj"),
        QStringLiteral("glade"),
        QStringLiteral("kcfg"),
        QStringLiteral("nuspec"),
        QStringLiteral("plist"),
        QStringLiteral("resx"),
        QStringLiteral("storyboard"),
        QStringLiteral("vcxproj"),
        QStringLiteral("wxs"),
        QStringLiteral("xaml"),
        QStringLiteral("xib"),
    };
}

QVector<DocumentFile> listDocumentFiles(const QStringList &arguments,
                                        const DocumentFileFilter &filter)
{
    QVector<DocumentFile> files;
    for (const QString &argument : arguments) {
        if (argument != QLatin1String("-") && QFileInfo(argument).isDir())
            files.append(FolderWalk(argument, filter).run());
        else
            files.append({ argument, argument, QString() });
    }
    return files;
}

} // namespace XmlLineBreaks
