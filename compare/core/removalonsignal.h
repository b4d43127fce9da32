#ifndef REMOVALONSIGNAL_H
#define REMOVALONSIGNAL_H

#include <QByteArray>

namespace XmlLineBreaks {

// What the command makes for itself and must not leave behind when it is ended by SIGINT,
// SIGTERM or SIGHUP (a temporary file beside a file fixed in place, a copy of standard input,
// the language server's folder), and the programs it runs: each is removed, or ended, before
// the command ends with that signal, as it would have without this.
//
// Until something is held the signals keep their defaults: a signal ends the command at once,
// and there is nothing to remove. The first hold starts a thread for them and catches them with a
// handler that does nothing but pass each on to it, through a pipe; the thread does its work as
// any thread does, with the registry's lock: nothing else is done inside a signal handler. So a
// command that makes nothing of its own starts no thread for it. startRemovalOnSignals() is
// called first in main(), before anything is held; a child process gets the signals' defaults
// back when it runs a program (exec resets a caught signal).
void startRemovalOnSignals();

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
