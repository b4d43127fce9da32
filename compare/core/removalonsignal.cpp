#include "core/removalonsignal.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace XmlLineBreaks {

// Every object that holds something, in a list of their own links. Nothing in it needs
// destroying (std::mutex and a pointer), so a signal that comes while the command ends still
// finds it whole.
struct RemovalRegistry
{
    std::mutex mutex;
    RemovalOnSignal *first = nullptr;

    void add(RemovalOnSignal *entry);

    void remove(RemovalOnSignal *entry)
    {
        if (entry->m_previous)
            entry->m_previous->m_next = entry->m_next;
        else if (first == entry)
            first = entry->m_next;
        if (entry->m_next)
            entry->m_next->m_previous = entry->m_previous;
        entry->m_previous = entry->m_next = nullptr;
    }

    // With the lock held.
    void removeAll() const
    {
        for (const RemovalOnSignal *entry = first; entry; entry = entry->m_next)
            entry->removeNow();
    }
};

namespace {

RemovalRegistry registry;

// The signals the command takes: those it was not started with ignored, as
// startRemovalOnSignals() found them before anything was held.
sigset_t takenSignals;
bool signalsTaken = false;
pid_t takingProcess = 0;
// The removal thread's pipe, written by the handler; set (with the registry's lock held) by the
// first hold, before the handler is installed.
std::atomic<int> removalPipe { -1 };
bool removalStarted = false; // with the registry's lock held

sigset_t removalSignals()
{
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&taken, signal);
    return taken;
}

// Ends the command by signal itself, so that its parent sees what ended it; safe in a handler.
[[noreturn]] void endBy(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // a signal the process ignored before it started
}

// The handler, installed by the first hold: all it does is pass the signal on to the removal
// thread, with calls safe in a handler. In a child process between fork() and exec(), whose
// signals are its own, it ends the child by the signal as the default would.
void passSignalOn(int signal)
{
    const int pipe = removalPipe.load(std::memory_order_acquire);
    if (pipe < 0 || ::getpid() != takingProcess)
        endBy(signal);
    const int savedError = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    while (::write(pipe, &byte, 1) < 0 && errno == EINTR) { }
    errno = savedError;
}

// Removes what is held once the handler says a signal came, then ends the command by it: the
// lock is kept, and nothing is released or added meanwhile.
void takeSignals(int pipe)
{
    // The handler runs on the other threads, never interrupting this one's wait.
    pthread_sigmask(SIG_BLOCK, &takenSignals, nullptr);
    unsigned char byte = 0;
    ssize_t got = 0;
    while ((got = ::read(pipe, &byte, 1)) < 0 && errno == EINTR) { }
    if (got != 1)
        return; // not met: the handler's end is never closed
    registry.mutex.lock();
    registry.removeAll();
    endBy(byte);
}

// With the registry's lock held, at the first hold: the thread that removes what is held, then
// the handler that passes it the signals. Without the thread a signal ends the command as it
// always did.
void startRemovalThread()
{
    if (removalStarted || !signalsTaken)
        return;
    removalStarted = true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    try {
        std::thread(takeSignals, ends[0]).detach();
    } catch (const std::system_error &) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    removalPipe.store(ends[1], std::memory_order_release);
    struct sigaction handler = {};
    handler.sa_handler = passSignalOn;
    handler.sa_mask = removalSignals();
    // No SA_RESTART: the call a signal interrupts returns, and each the command waits in tries
    // again on EINTR. A ThreadSanitizer build runs the handler only once the call has returned:
    // a call restarted would wait on, and the signal would never be passed on.
    handler.sa_flags = 0;
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        if (sigismember(&takenSignals, signal) == 1)
            ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace

void RemovalRegistry::add(RemovalOnSignal *entry)
{
    startRemovalThread();
    entry->m_previous = nullptr;
    entry->m_next = first;
    if (first)
        first->m_previous = entry;
    first = entry;
}

void startRemovalOnSignals()
{
    // A signal the command was started with ignored (nohup, a shell's background job) stays
    // ignored: it ends nothing, so there is nothing to remove for it.
    sigemptyset(&takenSignals);
    takingProcess = ::getpid();
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action = {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&takenSignals, signal);
    }
    signalsTaken = !sigisemptyset(&takenSignals);
}

RemovalOnSignal::RemovalOnSignal() = default;

RemovalOnSignal::~RemovalOnSignal()
{
    release();
}
void RemovalOnSignal::holdFile(int folderHandle, const QByteArray &name)
{
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (m_kind == Kind::None)
        registry.add(this);
    m_kind = Kind::FileAt;
    m_folderHandle = folderHandle;
    m_name = name;
}

void RemovalOnSignal::holdPath(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (m_kind == Kind::None)
        registry.add(this);
    m_kind = Kind::Path;
    m_folderHandle = AT_FDCWD;
    m_name = path;
}

void RemovalOnSignal::holdFolder(const QByteArray &path)
{
    holdPath(path);
    const std::lock_guard<std::mutex> lock(registry.mutex);
    m_kind = Kind::Folder;
}

void RemovalOnSignal::holdProcessGroup(int processGroup)
{
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (m_kind == Kind::None)
        registry.add(this);
    m_kind = Kind::ProcessGroup;
    m_folderHandle = processGroup;
    m_name.clear();
}

void RemovalOnSignal::release()
{
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (m_kind == Kind::None)
        return;
    registry.remove(this);
    m_kind = Kind::None;
    m_name.clear();
}

void RemovalOnSignal::removeNow() const
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::ProcessGroup:
        if (m_folderHandle > 0)
            ::kill(-m_folderHandle, SIGKILL);
        break;
    case Kind::FileAt:
    case Kind::Path:
        ::unlinkat(m_folderHandle, m_name.constData(), 0);
        break;
    case Kind::Folder: {
        // The command's own folder holds files only, never a link followed or a folder.
        const int folder =
                ::open(m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            break;
        if (DIR *stream = ::fdopendir(folder)) {
            while (const dirent *entry = ::readdir(stream)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(folder, entry->d_name, 0);
            }
            ::closedir(stream);
        } else {
            ::close(folder);
        }
        ::rmdir(m_name.constData());
        break;
    }
    }
}

} // namespace XmlLineBreaks
