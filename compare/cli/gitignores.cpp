#include "cli/gitignores.h"

#include "cli/argumentbytes.h"
#include "cli/libgit2.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace XmlLineBreaks {

struct GitIgnores::Repository
{
    explicit Repository(const Libgit2 &git) : git(git) { }
    ~Repository()
    {
        git.index_free(index);
        git.repository_free(repository);
    }
    Repository(const Repository &) = delete;
    Repository &operator=(const Repository &) = delete;

    const Libgit2 &git;
    git_repository *repository = nullptr;
    git_index *index = nullptr; // read when first needed
};

namespace {

// A name as the note shows it: control characters and bytes that are not text escaped.
QString shown(const QByteArray &path)
{
    bool plain = isFaithfulFileName(path);
    for (const char c : path)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    return plain ? QFile::decodeName(path) : escapedFileName(path);
}

QString lastGitError(const Libgit2 &git)
{
    const git_error *error = git.error_last();
    return error && error->message ? QString::fromUtf8(error->message)
                                   : QStringLiteral("unknown libgit2 error");
}

// Why libgit2 must not read the file, or an empty string. A file that is not there, or a
// folder, it passes over itself; a link is refused where git refuses one (a .gitignore in the
// work tree) and followed where git follows it (the user's excludes file).
QString unsafeIgnoreFile(const QByteArray &path, bool followLink)
{
    struct stat status;
    const int result =
            followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status);
    if (result != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QString();
        return QStringLiteral("%1: %2").arg(shown(path), QString::fromLocal8Bit(strerror(errno)));
    }
    if (S_ISDIR(status.st_mode))
        return QString();
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(shown(path));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(shown(path));
    if (status.st_size > GitIgnores::maxIgnoreFileSize)
        return QStringLiteral("%1 is larger than %2 MiB")
                .arg(shown(path))
                .arg(GitIgnores::maxIgnoreFileSize / (1024 * 1024));
    return QString();
}

// The user's excludes file as libgit2 finds it: core.excludesFile, else git/ignore in the
// XDG configuration folder.
QByteArray userExcludesFile(const Libgit2 &git, git_repository *repository)
{
    QByteArray path;
    git_config *config = nullptr;
    if (git.repository_config_snapshot(&config, repository) == 0) {
        git_buf value = GIT_BUF_INIT;
        if (git.config_get_path(&value, config, "core.excludesfile") == 0)
            path = QByteArray(value.ptr, int(value.size));
        git.buf_dispose(&value);
        git.config_free(config);
    }
    if (path.isEmpty()) {
        git_buf folders = GIT_BUF_INIT;
        if (git.libgit2_opts(GIT_OPT_GET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, &folders) == 0
            && folders.size > 0) {
            const QByteArray first = QByteArray(folders.ptr, int(folders.size)).split(':').first();
            if (!first.isEmpty())
                path = first + "/ignore";
        }
        git.buf_dispose(&folders);
    }
    return path;
}

// Whether some folder from path (a real path) up to the root may be a repository or hold one:
// it has a .git (a folder, or a linked work tree's file), or a HEAD as a bare repository and a
// .git folder itself have. Where none has, libgit2 would find none: it is neither loaded nor
// started (its libraries, and with Debian's TLS back end a parse of every trusted certificate
// of the system: some 6 ms), and a walk outside a work tree costs nothing for its ignores.
// Anything that cannot be told counts as a repository: libgit2 says what it is.
bool mayBeInRepository(const QByteArray &path)
{
    QByteArray folder = path;
    if (folder.endsWith('/'))
        folder.chop(1); // the root's is the empty name
    for (;;) {
        for (const char *name : { "/.git", "/HEAD" }) {
            struct stat status;
            if (::lstat((folder + name).constData(), &status) == 0
                || (errno != ENOENT && errno != ENOTDIR))
                return true;
        }
        if (folder.isEmpty())
            return false;
        folder.truncate(folder.lastIndexOf('/'));
    }
}

} // namespace

GitIgnores::GitIgnores(const QString &folder)
{
    // The real path, as libgit2 gives the work tree's: the folder's place in it.
    char *real = ::realpath(QFile::encodeName(folder).constData(), nullptr);
    if (!real)
        return;
    m_canonical = real;
    std::free(real);
    if (!mayBeInRepository(m_canonical))
        return;
    QString error;
    m_git = libgit2(error);
    if (!m_git) {
        giveUp(error);
        return;
    }
    if (m_git->libgit2_init() < 0) {
        giveUp(QStringLiteral("libgit2 %1 does not start").arg(QStringLiteral(LIBGIT2_SOVERSION)));
        return;
    }
    m_libgit2 = true;
    if (!open())
        m_repository.reset();
}

GitIgnores::~GitIgnores()
{
    m_idle.clear();
    m_repository.reset();
    if (m_libgit2)
        m_git->libgit2_shutdown();
}

std::unique_ptr<GitIgnores::Repository> GitIgnores::openRepository(QString &error) const
{
    auto repository = std::make_unique<Repository>(*m_git);
    // Upward from the folder, as git looks; GIT_CEILING_DIRECTORIES bounds it as it bounds git.
    // GIT_DIR and the like are not taken: the folder's own repository is the one that says.
    const QByteArray ceilings = qgetenv("GIT_CEILING_DIRECTORIES");
    const int opened =
            m_git->repository_open_ext(&repository->repository, m_canonical.constData(), 0,
                                       ceilings.isEmpty() ? nullptr : ceilings.constData());
    if (opened < 0) {
        error = opened == GIT_ENOTFOUND ? QString() : lastGitError(*m_git);
        return nullptr;
    }
    return repository;
}

bool GitIgnores::open()
{
    if (!m_canonical.endsWith('/'))
        m_canonical += '/';
    const QByteArray &canonical = m_canonical;

    QString error;
    m_repository = openRepository(error);
    if (!m_repository) {
        if (!error.isEmpty())
            giveUp(error);
        return false;
    }
    git_repository *repository = m_repository->repository;
    const char *workTree = m_git->repository_workdir(repository);
    if (m_git->repository_is_bare(repository) || !workTree)
        return false;
    m_workTree = workTree;
    if (!m_workTree.endsWith('/'))
        m_workTree += '/';
    // A work tree elsewhere (core.worktree) does not hold the folder: nothing of it is ignored.
    if (!canonical.startsWith(m_workTree))
        return false;
    m_prefix = canonical.mid(m_workTree.size());

    for (const QByteArray &file :
         { QByteArray(m_git->repository_commondir(repository)) + "info/exclude",
           userExcludesFile(*m_git, repository),
           QByteArray(m_git->repository_path(repository)) + "index" }) {
        if (file.isEmpty())
            continue;
        const QString unsafe = unsafeIgnoreFile(file, true);
        if (!unsafe.isEmpty()) {
            giveUp(unsafe);
            return false;
        }
    }
    // The .gitignore of each folder from the work tree down to this one.
    int slash = -1;
    do {
        if (!ignoreFileIsSafe(m_prefix.left(slash + 1)))
            return false;
        slash = m_prefix.indexOf('/', slash + 1);
    } while (slash >= 0);

    if (!m_prefix.isEmpty()) {
        int ignored = 0;
        if (m_git->ignore_path_is_ignored(&ignored, repository, m_prefix.constData()) < 0) {
            giveUp(lastGitError(*m_git));
            return false;
        }
        if (ignored)
            return false;
    }
    return true;
}

bool GitIgnores::ignoreFileIsSafe(const QByteArray &relativeFolder)
{
    if (m_safeFolders.contains(relativeFolder))
        return true;
    const QString unsafe = unsafeIgnoreFile(m_workTree + relativeFolder + ".gitignore", false);
    if (!unsafe.isEmpty()) {
        giveUp(unsafe);
        return false;
    }
    m_safeFolders.insert(relativeFolder);
    return true;
}

void GitIgnores::giveUp(const QString &reason)
{
    if (m_note.isEmpty())
        m_note = reason;
    m_repository.reset();
    m_idle.clear();
}

bool GitIgnores::isIgnored(const QString &relativePath)
{
    const QByteArray path = m_prefix + QFile::encodeName(relativePath);
    // libgit2 reads the .gitignore of the entry's folder and of every folder above it; those
    // above were looked at when their own entries were asked about.
    const int end = path.endsWith('/') ? path.size() - 1 : path.size();
    const QByteArray folder = path.left(path.lastIndexOf('/', end - 1) + 1);
    std::unique_ptr<Repository> repository;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_repository || !ignoreFileIsSafe(folder))
            return false;
        if (!m_idle.empty()) {
            repository = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    // Each walker asks through a repository object of its own, side by side: libgit2's are not
    // to be used from two threads at once, and its answers take most of a walk's time.
    QString failure;
    if (!repository)
        repository = openRepository(failure);
    QByteArray workTree = repository ? m_git->repository_workdir(repository->repository) : nullptr;
    if (!workTree.endsWith('/'))
        workTree += '/';
    if (repository && workTree != m_workTree)
        failure = QStringLiteral("the repository changed during the walk");
    else if (!repository && failure.isEmpty())
        failure = QStringLiteral("the repository is gone");
    int ignored = 0;
    if (failure.isEmpty()
        && m_git->ignore_path_is_ignored(&ignored, repository->repository, path.constData()) < 0)
        failure = lastGitError(*m_git);

    const std::lock_guard<std::mutex> lock(m_mutex);
    if (repository && m_repository)
        m_idle.push_back(std::move(repository));
    if (!failure.isEmpty())
        giveUp(failure);
    // The index is read once, and asked only of what is ignored.
    return m_repository && ignored != 0 && !isTracked(path);
}

bool GitIgnores::isTracked(const QByteArray &path)
{
    // As git has it: a file added all the same is the repository's, and so is a folder that
    // holds one.
    if (!m_repository->index
        && m_git->repository_index(&m_repository->index, m_repository->repository) < 0) {
        giveUp(lastGitError(*m_git));
        return false;
    }
    size_t position = 0;
    if (path.endsWith('/'))
        return m_git->index_find_prefix(&position, m_repository->index, path.constData()) == 0;
    return m_git->index_find(&position, m_repository->index, path.constData()) == 0;
}

bool GitIgnores::hasRepository() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_repository != nullptr;
}

QString GitIgnores::note() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_note;
}

} // namespace XmlLineBreaks
