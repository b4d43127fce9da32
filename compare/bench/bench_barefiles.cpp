#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QXmlStreamReader>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// bench_barefiles: the floor that Qt's reader sets under a check of many files. Lists a
// folder's documents as the check chooses them (walked down, on one thread, folders whose name
// starts with a dot left out, sorted by their path below it), or takes the paths of a list as
// xargs -0 reads it, and reads each on N workers: openat, fstat, read, and a bare
// QXmlStreamReader readNext() loop, writing nothing. Workers are threads, or with --processes
// processes forked once the files are listed. Exits with 1 when a file could not be read (a
// document that is not well-formed is read to its error, as the check reads it). Each worker
// holds one file at a time, whole, in a buffer of its own: at most maxFileBytes.

namespace {

constexpr qint64 maxFileBytes = qint64(1) << 30;

struct Document
{
    int folder; // index into the held folders' descriptors; -1 for a path as listed
    QByteArray name;
    QByteArray path; // the folder given joined with the path below it, or as listed
};

// The folders held open while the files are read, each opened through its parent's
// descriptor; their count is the tree's, as the check's walk holds them (a tree of more
// folders than the process may open fails with that error).
struct Listing
{
    std::vector<int> folders;
    std::vector<Document> documents;
    QByteArray error;

    ~Listing()
    {
        for (int fd : folders)
            close(fd);
    }
};

// Control characters of a name stand as "?" on a terminal.
QByteArray printable(QByteArray bytes)
{
    for (char &c : bytes) {
        if (uchar(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return bytes;
}

bool isChosen(const char *name, const QSet<QByteArray> &extensions)
{
    const char *dot = std::strrchr(name, '.');
    return dot && dot != name && extensions.contains(QByteArray(dot + 1).toLower());
}

// The chosen files of folder, whose path is below (ending with a slash), and of its folders.
bool listFolder(Listing &listing, int folder, const QByteArray &below,
                const QSet<QByteArray> &extensions)
{
    const int index = int(listing.folders.size());
    listing.folders.push_back(folder);
    const int own = dup(folder);
    DIR *directory = own < 0 ? nullptr : fdopendir(own);
    if (!directory) {
        if (own >= 0)
            close(own);
        listing.error = printable(below) + ": " + QByteArray(std::strerror(errno));
        return false;
    }
    std::vector<std::pair<QByteArray, bool>> entries; // name, whether a folder
    while (const dirent *entry = readdir(directory)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR && name[0] != '.')
            entries.emplace_back(QByteArray(name), true);
        else if (type == DT_REG && isChosen(name, extensions))
            entries.emplace_back(QByteArray(name), false);
    }
    closedir(directory);
    for (const auto &entry : entries) {
        const QByteArray path = below + entry.first;
        if (!entry.second) {
            listing.documents.push_back({ index, entry.first, path });
            continue;
        }
        const int sub = openat(folder, entry.first.constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            listing.error = printable(path) + ": " + QByteArray(std::strerror(errno));
            return false;
        }
        if (!listFolder(listing, sub, path + '/', extensions))
            return false;
    }
    return true;
}

// The paths of the list at path, each ended by a NUL, in their order.
bool listNamed(Listing &listing, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        listing.error = file.errorString().toLocal8Bit();
        return false;
    }
    for (const QByteArray &name : file.readAll().split('\0')) {
        if (!name.isEmpty())
            listing.documents.push_back({ -1, name, name });
    }
    return true;
}

// What the workers share: in a process's own memory for threads, mapped shared for processes.
struct Progress
{
    std::atomic<int> next { 0 };
    std::atomic<long> tokens { 0 };
    std::atomic<int> failures { 0 };
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free,
              "the counters work across processes");

enum class Split { Shared, Strided };

// The reading of files by one of jobs workers, the one numbered worker: the next file not
// taken (Shared) or every jobs-th file from its own number on (Strided).
void work(const Listing &listing, Progress &progress, Split split, int worker, int jobs)
{
    const int count = int(listing.documents.size());
    QByteArray buffer;
    long tokens = 0;
    const auto first = [&] { return split == Split::Shared ? progress.next++ : worker; };
    const auto after = [&](int i) { return split == Split::Shared ? progress.next++ : i + jobs; };
    for (int i = first(); i < count; i = after(i)) {
        const Document &document = listing.documents[size_t(i)];
        const int at = document.folder < 0 ? AT_FDCWD : listing.folders[size_t(document.folder)];
        const int fd = openat(at, document.name.constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        const char *error = fd < 0 || fstat(fd, &status) != 0 ? std::strerror(errno)
                : !S_ISREG(status.st_mode)                    ? "not a regular file"
                : status.st_size > maxFileBytes               ? "larger than 1 GiB"
                                                              : nullptr;
        if (error) {
            QTextStream(stderr) << "bench_barefiles: " << printable(document.path) << ": " << error
                                << Qt::endl;
            if (fd >= 0)
                close(fd);
            ++progress.failures;
            continue;
        }
        buffer.resize(int(status.st_size));
        qint64 size = 0;
        while (size < status.st_size) {
            const ssize_t n = read(fd, buffer.data() + size, size_t(status.st_size - size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            size += n;
        }
        close(fd);
        QXmlStreamReader reader(QByteArray::fromRawData(buffer.constData(), int(size)));
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    }
    progress.tokens += tokens;
}

// The workers besides the calling one as threads.
void readOnThreads(const Listing &listing, Progress &progress, Split split, int jobs)
{
    std::vector<std::thread> threads;
    for (int worker = 1; worker < jobs; ++worker)
        threads.emplace_back(work, std::cref(listing), std::ref(progress), split, worker, jobs);
    work(listing, progress, split, 0, jobs);
    for (std::thread &thread : threads)
        thread.join();
}

// The workers besides the calling one as processes forked now: each its own file table and
// memory, sharing only the counters, which it places in progress. Whether every worker was
// forked and ended as it should.
bool readOnProcesses(const Listing &listing, Split split, int jobs, Progress *&progress)
{
    void *memory = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        QTextStream(stderr) << "bench_barefiles: " << std::strerror(errno) << Qt::endl;
        return false;
    }
    // Constructed in place in the shared mapping, never freed: it lasts as the process does.
    progress = new (memory) Progress;
    std::vector<pid_t> children;
    bool ok = true;
    for (int worker = 1; worker < jobs && ok; ++worker) {
        const pid_t pid = fork();
        if (pid == 0) {
            work(listing, *progress, split, worker, jobs);
            _exit(0);
        }
        if (pid < 0) {
            QTextStream(stderr) << "bench_barefiles: " << std::strerror(errno) << Qt::endl;
            ok = false;
        } else {
            children.push_back(pid);
        }
    }
    work(listing, *progress, split, 0, jobs);
    for (pid_t child : children) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Reads a folder's documents, or those of a list, with a bare "
                           "QXmlStreamReader loop on N workers, writing nothing: the floor under "
                           "a check of many files."));
    parser.addHelpOption();
    const QCommandLineOption jobsOption({ QStringLiteral("j"), QStringLiteral("jobs") },
                                        QStringLiteral("Workers (default the cores)."),
                                        QStringLiteral("N"),
                                        QString::number(QThread::idealThreadCount()));
    const QCommandLineOption extensionsOption(
            QStringLiteral("extensions"),
            QStringLiteral("The names' extensions chosen, comma-separated (default xml)."),
            QStringLiteral("list"), QStringLiteral("xml"));
    const QCommandLineOption processesOption(
            QStringLiteral("processes"),
            QStringLiteral("Workers as processes forked once the files are listed."));
    const QCommandLineOption stridedOption(
            QStringLiteral("strided"),
            QStringLiteral("Each worker reads every Nth file instead of the next one not taken."));
    const QCommandLineOption listOption(
            QStringLiteral("list"),
            QStringLiteral("Read the paths of file, each ended by a NUL, instead of a folder's."),
            QStringLiteral("file"));
    const QCommandLineOption countOption(
            QStringLiteral("count"), QStringLiteral("Print the files and tokens read at the end."));
    parser.addOptions({ jobsOption, extensionsOption, processesOption, stridedOption, listOption,
                        countOption });
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The folder to read, unless --list is given."));
    parser.process(application);

    bool ok = false;
    const int jobs = parser.value(jobsOption).toInt(&ok);
    const QStringList folders = parser.positionalArguments();
    const bool listed = parser.isSet(listOption);
    if (!ok || jobs <= 0 || folders.size() != (listed ? 0 : 1))
        parser.showHelp(2);
    QSet<QByteArray> extensions;
    for (const QString &extension : parser.value(extensionsOption).split(QLatin1Char(',')))
        extensions.insert(extension.toLower().toUtf8());

    Listing listing;
    if (listed) {
        if (!listNamed(listing, parser.value(listOption))) {
            QTextStream(stderr) << "bench_barefiles: "
                                << printable(QFile::encodeName(parser.value(listOption))) << ": "
                                << listing.error << Qt::endl;
            return 1;
        }
    } else {
        const QByteArray root = QFile::encodeName(folders.first());
        const int top = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QByteArray below = root.endsWith('/') ? root : root + '/';
        if (top < 0 || !listFolder(listing, top, below, extensions)) {
            QTextStream(stderr) << "bench_barefiles: "
                                << (top < 0 ? printable(root) + ": "
                                                    + QByteArray(std::strerror(errno))
                                            : listing.error)
                                << Qt::endl;
            return 1;
        }
        std::sort(listing.documents.begin(), listing.documents.end(),
                  [](const Document &a, const Document &b) { return a.path < b.path; });
    }

    const Split split = parser.isSet(stridedOption) ? Split::Strided : Split::Shared;
    Progress local;
    Progress *progress = &local;
    if (parser.isSet(processesOption)) {
        if (!readOnProcesses(listing, split, jobs, progress))
            ok = false;
    } else {
        readOnThreads(listing, local, split, jobs);
    }
    if (progress->failures > 0)
        ok = false;
    if (parser.isSet(countOption)) {
        QTextStream(stdout) << listing.documents.size() << " files, " << progress->tokens.load()
                            << " tokens" << Qt::endl;
    }
    return ok ? 0 : 1;
}
