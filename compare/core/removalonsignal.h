#ifndef REMOVALONSIGNAL_H
#define REMOVALONSIGNAL_H

#include <QByteArray>

namespace XmlLineBreaks {

// What the command makes for itself and must not leave behind when it is ended by SIGINT,
// SIGTERM or SIGHUP (a temporary file beside a file fixed in place, a copy of standard input,
// the language server's folder), and the programs it runs: each is removed, or ended, before
// the command ends with that signal, as it would have without this.
//
// The signals are taken by a thread of their own, which waits for them with sigwait() and does
// its work as any thread does, with the registry's lock: nothing is done inside a signal
// handler. They are blocked in every other thread: startRemovalOnSignals() is called first in
// main(), before any thread is started, and every thread inherits its mask. A child process
// inherits it too, and is to unblock them (unblockRemovalSignals()) before it runs a program.
void startRemovalOnSignals();
// In a child process before exec: the signals as a program expects them.
void unblockRemovalSignals();

// One thing to remove on a signal, while this object lives and holds it. Safe from any thread.
class RemovalOnSignal
{
public:
    RemovalOnSignal();
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal &) = delete;
    RemovalOnSignal &operator=(const RemovalOnSignal &) = delete;

    // A file named name in the folder of folderHandle, a descriptor its owner keeps open.
    void holdFile(int folderHandle, const QByteArray &name);
    // A file by its path.
    void holdPath(const QByteArray &path);
    // A folder of the command's own: the files in it, then itself.
    void holdFolder(const QByteArray &path);
    // A process group the command started (a child run in a group of its own), ended with
    // SIGKILL: what it is doing is the command's, and would otherwise go on without it.
    void holdProcessGroup(int processGroup);
    // Nothing any more: it was renamed into place, or removed.
    void release();

private:
    friend struct RemovalRegistry;
    enum class Kind { None, FileAt, Path, Folder, ProcessGroup };
    void removeNow() const; // with the registry's lock held, on a signal

    Kind m_kind = Kind::None;
    int m_folderHandle = -1; // or the process group
    QByteArray m_name;
    RemovalOnSignal *m_previous = nullptr;
    RemovalOnSignal *m_next = nullptr;
};

} // namespace XmlLineBreaks

#endif // REMOVALONSIGNAL_H
