#include "core/removalonsignal.h"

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

    void add(RemovalOnSignal *entry)
    {
        entry->m_previous = nullptr;
        entry->m_next = first;
        if (first)
            first->m_previous = entry;
        first = entry;
    }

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

sigset_t removalSignals()
{
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&taken, signal);
    return taken;
}

// Removes what is held, then ends the command by the signal itself, so that its parent sees
// what ended it: the lock is kept, and nothing is released or added meanwhile.
void takeSignals()
{
    const sigset_t taken = removalSignals();
    int signal = 0;
    while (sigwait(&taken, &signal) != 0) { }
    registry.mutex.lock();
    registry.removeAll();
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // a signal the process ignored before it started
}

} // namespace

void startRemovalOnSignals()
{
    // A signal the command was started with ignored (nohup, a shell's background job) stays
    // ignored: it ends nothing, so there is nothing to remove for it.
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action = {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&taken, signal);
    }
    if (pthread_sigmask(SIG_BLOCK, &taken, nullptr) != 0)
        return;
    try {
        std::thread(takeSignals).detach();
    } catch (const std::system_error &) {
        // Without the thread the signals end the command as they always did.
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    }
}

void unblockRemovalSignals()
{
    const sigset_t taken = removalSignals();
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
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
