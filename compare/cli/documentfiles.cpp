#include "cli/documentfiles.h"

#include "cli/argumentbytes.h"
#include "cli/configuration.h"
#include "cli/gitignores.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

// What a walk left out of what it would have taken, for the entry of a folder without a
// document.
struct LeftOut
{
    int excluded = 0; // files that an exclude glob matched
    int ignored = 0; // files that git ignores

    LeftOut &operator+=(const LeftOut &other)
    {
        excluded += other.excluded;
        ignored += other.ignored;
        return *this;
    }
};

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
    QByteArray nativeName;
    QString name;
    EntryType type;
    // Whether the name's bytes come back from its text: another name would open another file,
    // and the name is shown escaped.
    bool faithful = true;
};

EntryType typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Folder;
    // A symbolic link is never followed, wherever it leads: it could lead out of the tree, or
    // to a FIFO or a terminal that would hold the walk.
    return EntryType::Other;
}

EntryType typeOf(int folderHandle, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Folder;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    // Some file systems do not say: the entry itself is asked, without following it.
    struct stat status = {};
    if (::fstatat(folderHandle, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryType::File; // opening it says why it cannot be read
    return typeOf(status.st_mode);
}

QString unfaithfulNameError()
{
    return QStringLiteral("the name is not valid in the locale's character encoding, so it "
                          "cannot be opened faithfully");
}

// Whether the locale's encoding reads each printable ASCII byte as that character, alone and
// among the others, and writes it back as that byte: then a name of such bytes is faithful, and
// is its Latin-1 reading, without a round trip through the codec for each name.
bool printableAsciiIsFaithful()
{
    QByteArray all;
    for (char byte = 0x20; byte < 0x7f; ++byte) {
        const QByteArray one(1, byte);
        const QString decoded = QFile::decodeName(one);
        if (decoded != QLatin1String(one) || QFile::encodeName(decoded) != one)
            return false;
        all += byte;
    }
    const QString decoded = QFile::decodeName(all);
    return decoded == QLatin1String(all) && QFile::encodeName(decoded) == all;
}

bool isPrintableAscii(const char *name, size_t &length)
{
    const char *end = name;
    for (; *end; ++end) {
        const auto byte = static_cast<unsigned char>(*end);
        if (byte < 0x20 || byte >= 0x7f)
            return false;
    }
    length = size_t(end - name);
    return true;
}

// The folder's entries, or why it cannot be read (QDir would list it as empty). Read through
// its own descriptor: the folder read is the one held. With asciiIsFaithful, a name of
// printable ASCII needs no check of its own.
QString readFolder(HeldFolder &folder, bool asciiIsFaithful, std::vector<FolderEntry> &entries)
{
    const HeldFolder::Hold hold = folder.hold();
    if (!hold.isValid())
        return hold.errorString();
    // The directory stream takes a descriptor of its own; the held one stays for openat().
    const int listed = ::fcntl(hold.handle(), F_DUPFD_CLOEXEC, 0);
    DIR *stream = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!stream) {
        const int error = errno;
        if (listed >= 0)
            ::close(listed);
        return QString::fromLocal8Bit(std::strerror(error));
    }
    ::rewinddir(stream);
    errno = 0;
    while (const dirent *entry = ::readdir(stream)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            errno = 0;
            continue;
        }
        const EntryType type = typeOf(hold.handle(), entry);
        size_t length = 0;
        if (asciiIsFaithful && isPrintableAscii(name, length)) {
            entries.push_back({ QByteArray(name, int(length)),
                                QString::fromLatin1(name, int(length)), type, true });
            errno = 0;
            continue;
        }
        // Decoded once, and encoded back to see that it is the same name.
        const QString decoded = QFile::decodeName(name);
        const bool faithful = QFile::encodeName(decoded) == name;
        entries.push_back({ QByteArray(name), faithful ? decoded : escapedFileName(name),
                            faithful || type == EntryType::Folder ? type : EntryType::Other,
                            faithful });
        errno = 0;
    }
    const int readError = errno;
    ::closedir(stream);
    return readError != 0 ? QString::fromLocal8Bit(std::strerror(readError)) : QString();
}

// Whether name is what an in-place fix writes its new content to before the rename, for one
// of the chosen files: ".NAME.XXXXXX", NAME cut where the whole would be too long.
bool isFixLeftover(const QString &name, const QSet<QString> &chosenFiles)
{
    if (!name.startsWith(QLatin1Char('.')) || name.size() < 9)
        return false;
    const QString original = name.mid(1, name.size() - 8);
    if (name.at(name.size() - 7) != QLatin1Char('.'))
        return false;
    for (int i = name.size() - 6; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter())))
            return false;
    }
    if (chosenFiles.contains(original))
        return true;
    // A long name was cut to fit the folder's longest.
    if (QFile::encodeName(name).size() < NAME_MAX)
        return false;
    return std::any_of(chosenFiles.cbegin(), chosenFiles.cend(),
                       [&](const QString &chosen) { return chosen.startsWith(original); });
}

QString fixLeftoverError()
{
    return QStringLiteral("left behind by an in-place fix that was stopped before it finished; "
                          "remove it once no fix of the folder runs");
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
        for (const QString &extension : qAsConst(m_extensions)) {
            if (isAscii(extension)) {
                m_asciiExtensions.push_back(extension);
                m_longestAscii = qMax(m_longestAscii, int(extension.size()));
            }
        }
        std::sort(m_asciiExtensions.begin(), m_asciiExtensions.end());
        const auto withSlash = [](const CompiledGlob &glob) { return glob.matchesPath; };
        m_usesPaths = std::any_of(m_include.cbegin(), m_include.cend(), withSlash)
                || std::any_of(m_exclude.cbegin(), m_exclude.cend(), withSlash);
    }

    // Whether a glob is matched against paths: where none is, the entries' paths below the
    // folder need not be built for the globs.
    bool usesPaths() const { return m_usesPaths; }

    // Whether the entry, a file or a folder, is left out, whatever else would choose it.
    bool isExcluded(const QString &name, const QString &relativePath, bool isFolder) const
    {
        Q_UNUSED(isFolder);
        return matchesAny(m_exclude, name, relativePath);
    }

    // The first exclude glob that the entry matches, or an empty string.
    QString excludingGlob(const QStringList &globs, const QString &name,
                          const QString &relativePath) const
    {
        for (int i = 0; i < m_exclude.size(); ++i) {
            const CompiledGlob &glob = m_exclude.at(i);
            if (glob.pattern.match(glob.matchesPath ? relativePath : name).hasMatch())
                return globs.at(i);
        }
        return QString();
    }

    bool isChosen(const QString &name, const QString &relativePath) const
    {
        if (!m_include.isEmpty())
            return matchesAny(m_include, name, relativePath);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && hasExtension(QStringView(name).mid(dot + 1));
    }

private:
    static bool isAscii(QStringView text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }

    // Whether the extension, in lower case, is one of the filter's. One of ASCII is lowered in
    // place and looked for among the ASCII ones, which is what toLower() and the set would
    // say, without a string made for each name.
    bool hasExtension(QStringView extension) const
    {
        if (!isAscii(extension))
            return m_extensions.contains(extension.toString().toLower());
        if (extension.size() > m_longestAscii)
            return false;
        QVarLengthArray<QChar, 16> lowered(int(extension.size()));
        std::transform(extension.cbegin(), extension.cend(), lowered.begin(), [](QChar c) {
            return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 0x20) : c;
        });
        return std::binary_search(m_asciiExtensions.cbegin(), m_asciiExtensions.cend(),
                                  QStringView(lowered.constData(), lowered.size()),
                                  [](QStringView a, QStringView b) { return a.compare(b) < 0; });
    }

    const QVector<CompiledGlob> m_include;
    const QVector<CompiledGlob> m_exclude;
    QSet<QString> m_extensions;
    std::vector<QString> m_asciiExtensions; // those of m_extensions, sorted
    int m_longestAscii = 0;
    bool m_usesPaths = false;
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
        QString error;
        const std::shared_ptr<HeldFolder> root =
                HeldFolder::openNamed(QFile::encodeName(m_root), error);
        if (!root)
            return { DocumentFile { m_prefix, m_root, error } };
        walkAll(root,
                m_gitIgnores ? std::make_shared<RepositoryIgnores>(*this, QString()) : nullptr);
        // Every repository's ignores are gone with the last folder of theirs, and have said
        // why they could not be used. Where that turned out only during the walk (a .gitignore
        // below that is no regular file), what they had left out is taken again: nothing is
        // ignored.
        const QVector<DocumentFile> notes = m_notes;
        if (!notes.isEmpty() && m_leftOut.ignored > 0) {
            m_gitIgnores = false;
            m_found.clear();
            m_leftOut = LeftOut();
            walkAll(root, nullptr);
        }

        // By path below the named folder, which each path follows the prefix with; the entries
        // stay where they are and are moved once, in their order.
        std::vector<SortedEntry> order;
        order.reserve(m_found.size());
        for (Entry &entry : m_found)
            order.emplace_back(QStringView(entry.path).mid(m_prefix.size()), &entry);
        std::sort(order.begin(), order.end());
        QVector<DocumentFile> files;
        files.reserve(int(m_found.size()) + notes.size() + 1);
        files += notes;
        if (m_found.empty())
            files.append(nothingFound());
        for (const SortedEntry &sorted : order)
            files.append(std::move(sorted.entry->file));
        return files;
    }

private:
    struct Entry
    {
        QString path; // the prefix, then the path below the named folder that files are sorted by
        DocumentFile file;
    };
    // An entry by its path below the named folder, in the order of QString's operator<, its
    // code units': the first units packed in two integers, compared before the path is read.
    struct SortedEntry
    {
        SortedEntry(QStringView key, Entry *entry) : key(key), entry(entry)
        {
            for (int i = 0; i < 8; ++i) {
                const quint64 unit = i < key.size() ? key.at(i).unicode() : 0;
                head[i / 4] |= unit << (48 - 16 * (i % 4));
            }
        }
        bool operator<(const SortedEntry &other) const
        {
            if (head[0] != other.head[0])
                return head[0] < other.head[0];
            if (head[1] != other.head[1])
                return head[1] < other.head[1];
            // A name holds no NUL: a path of fewer than 8 units differs from a longer one
            // above, where its padding is below the longer one's unit.
            return std::lexicographical_compare(key.cbegin(), key.cend(), other.key.cbegin(),
                                                other.key.cend());
        }

        quint64 head[2] = {};
        QStringView key;
        Entry *entry;
    };
    // What git ignores in the work tree whose top is top below the named folder: held by the
    // folders of the walk below it, and gone with the last of them (its libgit2 objects with
    // it), when it leaves its note, where it has one.
    struct RepositoryIgnores
    {
        RepositoryIgnores(FolderWalk &walk, const QString &top)
            : walk(walk), top(top), ignores(walk.m_prefix + top)
        {
        }
        ~RepositoryIgnores()
        {
            const QString note = ignores.note();
            if (note.isEmpty())
                return;
            const std::lock_guard<std::mutex> lock(walk.m_notesMutex);
            walk.m_notes.append({ QString(), top.isEmpty() ? walk.m_root : walk.m_prefix + top,
                                  QStringLiteral("git's ignores are not applied: ") + note,
                                  FailureKind::Note });
        }

        FolderWalk &walk;
        const QString top;
        GitIgnores ignores;
    };
    struct WaitingFolder
    {
        QString relativePath; // with its slash at the end; empty for the named folder
        std::shared_ptr<HeldFolder> folder;
        // What git ignores in it; none outside a work tree, and with --no-ignore.
        std::shared_ptr<RepositoryIgnores> ignores;
    };

    // The system's reading of each folder takes most of a walk's time: walkers read folders
    // side by side, each taking the next folder found, until none is left and none is being
    // read. The files are sorted at the end, so the order they are found in does not matter.
    void walkAll(const std::shared_ptr<HeldFolder> &root,
                 const std::shared_ptr<RepositoryIgnores> &ignores)
    {
        m_waiting.append({ QString(), root, ignores });
        m_walkersLeft = qMax(1, QThread::idealThreadCount()) - 1;
        walk();
        // No folder is left to read: no walker is started any more.
        for (std::thread &walker : m_walkers)
            walker.join();
        m_walkers.clear();
    }

    // The entry of a walk that found no document: an error, unless something was left out.
    DocumentFile nothingFound() const
    {
        if (m_leftOut.excluded > 0 || m_leftOut.ignored > 0) {
            const auto files = [](int count) {
                return count == 1 ? QStringLiteral("1 file")
                                  : QStringLiteral("%1 files").arg(count);
            };
            QStringList parts;
            if (m_leftOut.excluded > 0)
                parts.append(QStringLiteral("the exclude globs leave out ")
                             + files(m_leftOut.excluded));
            if (m_leftOut.ignored > 0)
                parts.append(QStringLiteral("git ignores ") + files(m_leftOut.ignored));
            return { QString(), m_root,
                     QStringLiteral("no document left to check: %1")
                             .arg(parts.join(QLatin1String(", and "))),
                     FailureKind::Note };
        }
        QString reason = QStringLiteral("no file below it has an XML-family extension");
        if (!m_filter.includeGlobs.isEmpty()) {
            QStringList quoted;
            for (const QString &glob : m_filter.includeGlobs)
                quoted.append(QLatin1Char('\'') + glob + QLatin1Char('\''));
            reason = QStringLiteral("no file below it matches the include glob%1 %2 (globs are "
                                    "case-sensitive)")
                             .arg(quoted.size() > 1 ? QStringLiteral("s") : QString(),
                                  quoted.join(QLatin1String(", ")));
        }
        return { QString(), m_root, reason, FailureKind::NothingToCheck };
    }

    void walk()
    {
        const EntryChoice choice(m_filter);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.isEmpty() || m_reading == 0; });
            if (m_waiting.isEmpty())
                break;
            const WaitingFolder folder = m_waiting.takeLast();
            ++m_reading;
            lock.unlock();
            std::vector<FolderEntry> entries;
            const QString error = readFolder(*folder.folder, m_asciiIsFaithful, entries);
            QVector<WaitingFolder> folders;
            std::vector<Entry> found;
            LeftOut leftOut;
            take(choice, folder, entries, error, folders, found, leftOut);
            lock.lock();
            m_waiting += folders;
            if (m_found.empty())
                m_found.swap(found);
            else
                m_found.insert(m_found.end(), std::make_move_iterator(found.begin()),
                               std::make_move_iterator(found.end()));
            m_leftOut += leftOut;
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
    void take(const EntryChoice &choice, const WaitingFolder &folder,
              const std::vector<FolderEntry> &entries, const QString &error,
              QVector<WaitingFolder> &folders, std::vector<Entry> &found, LeftOut &leftOut)
    {
        const QString &relativeFolder = folder.relativePath;
        const QString folderPath = m_prefix + relativeFolder;
        if (!error.isEmpty()) {
            const QString shown = relativeFolder.isEmpty() ? m_root : folderPath;
            found.push_back({ folderPath, { folderPath, shown, error } });
            return;
        }
        // Told while the folder is at hand: each of its documents' configuration is looked
        // for after the walk, when the folder is closed.
        const bool listsConfiguration =
                std::any_of(entries.cbegin(), entries.cend(), [](const FolderEntry &entry) {
                    return entry.nativeName == configurationFileName;
                });
        folder.folder->setConfigurationEntry(listsConfiguration
                                                     ? HeldFolder::ConfigurationEntry::Present
                                                     : HeldFolder::ConfigurationEntry::Absent);
        // A repository of its own below the named folder (a submodule, a clone in a folder
        // that is in none): its own ignores, and no longer the outer one's, as git has it.
        std::shared_ptr<RepositoryIgnores> ignores = folder.ignores;
        if (m_gitIgnores && !relativeFolder.isEmpty()
            && std::any_of(entries.cbegin(), entries.cend(), [](const FolderEntry &entry) {
                   return entry.name == QLatin1String(".git") && entry.type != EntryType::Other;
               })) {
            ignores = std::make_shared<RepositoryIgnores>(*this, relativeFolder);
        }
        // Outside a work tree git is not asked, and a path below the named folder is built for
        // each entry only where a glob or git asks for it.
        const bool askGit = ignores && ignores->ignores.hasRepository();
        const bool usesPaths = choice.usesPaths() || askGit;
        found.reserve(entries.size());
        QVector<const FolderEntry *> chosen; // the files taken, by name
        QVector<const FolderEntry *> hidden; // perhaps what a fix left behind
        for (const FolderEntry &entry : entries) {
            const QString &name = entry.name;
            const QString relativePath = usesPaths ? relativeFolder + name : QString();
            const bool isFolder = entry.type == EntryType::Folder;
            // Every entry is asked here, before anything of it is opened or read; what is
            // left out here is not looked at again. A folder left out is not counted: what it
            // holds is not known.
            const bool chosenFolder = isFolder && !name.startsWith(QLatin1Char('.'));
            const bool chosenFile = !chosenFolder
                    && (entry.type == EntryType::File || !entry.faithful)
                    && choice.isChosen(name, relativePath);
            if (choice.isExcluded(name, relativePath, isFolder)) {
                leftOut.excluded += chosenFile ? 1 : 0;
            } else if (!entry.faithful) {
                if (chosenFolder || chosenFile) {
                    const QString path = folderPath + name;
                    found.push_back({ path, { QString(), path, unfaithfulNameError() } });
                }
            } else if ((chosenFolder || chosenFile) && askGit
                       && ignores->ignores.isIgnored(
                               relativePath.mid(ignores->top.size())
                               + (chosenFolder ? QStringLiteral("/") : QString()))) {
                leftOut.ignored += chosenFile ? 1 : 0;
            } else if (chosenFolder) {
                folders.append({ relativeFolder + name + QLatin1Char('/'),
                                 std::make_shared<HeldFolder>(folder.folder, entry.nativeName),
                                 ignores });
            } else if (chosenFile) {
                const QString path = folderPath + name;
                DocumentFile file { path, path, QString() };
                file.folder = folder.folder;
                file.name = entry.nativeName;
                found.push_back({ path, std::move(file) });
                chosen.append(&entry);
            } else if (entry.type == EntryType::File && name.startsWith(QLatin1Char('.'))) {
                hidden.append(&entry);
            }
        }
        // The names taken, to tell what a fix left beside them: only where something may be.
        QSet<QString> chosenFiles;
        if (!hidden.isEmpty()) {
            for (const FolderEntry *entry : qAsConst(chosen))
                chosenFiles.insert(entry->name);
        }
        for (const FolderEntry *entry : qAsConst(hidden)) {
            if (!isFixLeftover(entry->name, chosenFiles))
                continue;
            const QString path = folderPath + entry->name;
            DocumentFile file { path, path, fixLeftoverError(), FailureKind::FixLeftover };
            found.push_back({ path, std::move(file) });
        }
    }

    const QString m_root;
    const QString m_prefix;
    const DocumentFileFilter &m_filter;
    bool m_gitIgnores = m_filter.gitIgnores; // off for a walk made again without them
    const bool m_asciiIsFaithful = printableAsciiIsFaithful();
    std::mutex m_notesMutex; // apart: a folder's ignores may go while m_mutex is held
    QVector<DocumentFile> m_notes; // why a repository's ignores could not be used

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QVector<WaitingFolder> m_waiting; // folders found, to be read, below the root
    int m_reading = 0; // folders being read
    std::vector<Entry> m_found;
    LeftOut m_leftOut;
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
        const DocumentFile named = namedDocumentFile(argument, filter);
        if (named.errorString.isEmpty() && argument != QLatin1String("-")
            && QFileInfo(argument).isDir())
            files.append(FolderWalk(argument, filter).run());
        else
            files.append(named);
    }
    return files;
}

DocumentFile namedDocumentFile(const QString &argument, const DocumentFileFilter &filter)
{
    if (argument == QLatin1String("-") || filter.excludeGlobs.isEmpty())
        return { argument, argument, QString() };
    // Its path as a walk of the current folder names it, where it is below that folder.
    QString path = QDir::cleanPath(argument);
    const QString relative = QDir::current().relativeFilePath(path);
    if (QDir::isAbsolutePath(path) && !relative.startsWith(QLatin1String("../")))
        path = relative;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const EntryChoice choice(filter);
    QString leading;
    for (const QString &name : names) {
        leading += (leading.isEmpty() ? QString() : QStringLiteral("/")) + name;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString glob = choice.excludingGlob(filter.excludeGlobs, name, leading);
        if (!glob.isEmpty()) {
            return { QString(), argument,
                     QStringLiteral("left out by the exclude glob '%1'").arg(glob),
                     FailureKind::Note };
        }
    }
    return { argument, argument, QString() };
}

} // namespace XmlLineBreaks
