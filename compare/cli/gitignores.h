#ifndef GITIGNORES_H
#define GITIGNORES_H

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace XmlLineBreaks {

struct Libgit2;

// What git ignores below one folder of a walk, as git itself decides it: the .gitignore files
// of every level, the repository's info/exclude and the user's core.excludesFile (by default
// git/ignore in XDG_CONFIG_HOME, else ~/.config), through libgit2; a file that the index holds
// (added all the same) is not ignored, nor a folder that holds one. The repository is the one
// whose work tree holds the folder, opened once, found from the folder upward as git finds it
// (never across a file system, nor above GIT_CEILING_DIRECTORIES), and only read: libgit2 runs
// no command of its configuration, and fetches nothing.
//
// Where there is no repository, or the folder is itself ignored (a folder named on the
// command line is walked whole, as a named file is read), nothing is ignored. A walk makes
// another for each folder below that holds a .git of its own. Where the
// repository cannot be used (it cannot be opened, belongs to another user, or one of its
// ignore files or its index is a link, not a regular file or over maxIgnoreFileSize), nothing is
// ignored either, and note() says why: reading a FIFO there would block the walk, a link could lead
// to a device, and a file without bound would be held whole.
class GitIgnores
{
public:
    static constexpr qint64 maxIgnoreFileSize = 100 * 1024 * 1024;

    explicit GitIgnores(const QString &folder);
    ~GitIgnores();
    GitIgnores(const GitIgnores &) = delete;
    GitIgnores &operator=(const GitIgnores &) = delete;

    // Whether git ignores the entry at relativePath below the folder ("sub/x.xml"; a folder's
    // path ends with a slash). The walk asks only of entries in folders it has entered. Safe
    // to call from several threads at once.
    bool isIgnored(const QString &relativePath);
    // Whether a repository is in use. Where none is, or none any more, isIgnored() is false of
    // every entry and need not be asked.
    bool hasRepository() const;

    // Why git's ignores are not applied, where a repository was found but could not be used
    // (also when that turned out during the walk); empty otherwise.
    QString note() const;

private:
    struct Repository;

    bool open(); // the repository of m_canonical
    // Another object of the folder's repository; null, with error set unless there is none.
    std::unique_ptr<Repository> openRepository(QString &error) const;
    // Whether the folder's .gitignore (below the work tree) may be read; says why not.
    bool ignoreFileIsSafe(const QByteArray &relativeFolder);
    // Whether the index holds the path below the work tree, or a file below a folder's.
    bool isTracked(const QByteArray &path);
    void giveUp(const QString &reason);

    mutable std::mutex m_mutex;
    std::unique_ptr<Repository> m_repository; // none: nothing is ignored; its index is asked
    std::vector<std::unique_ptr<Repository>> m_idle; // for the walkers' questions, one each
    QByteArray m_canonical; // the folder's real path, with its slash
    QByteArray m_workTree; // with its slash
    QByteArray m_prefix; // the folder's path below the work tree, with its slash, or empty
    QSet<QByteArray> m_safeFolders; // below the work tree, whose .gitignore was looked at
    QString m_note;
    const Libgit2 *m_git = nullptr; // loaded where a repository may be found
    bool m_libgit2 = false; // started, to be shut down
};

} // namespace XmlLineBreaks

#endif // GITIGNORES_H
