#ifndef RUNNERPROCESS_H
#define RUNNERPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>

// The reading runner (readingrunner.cpp) on one document, through /bin/sh so that a shell
// command (a ulimit) can go first: what it writes, and whether it then idles like the program.
class RunnerProcess
{
public:
    // Starts `shellPrefix; exec runner path`, with Qt's default message format.
    RunnerProcess(const QString &runnerPath, const QString &path,
                  const QString &shellPrefix = QString());
    ~RunnerProcess();

    // Standard error, once it holds `size` bytes, the runner has stopped, or the time is up.
    QByteArray waitForOutput(qint64 size, int timeoutMs);
    // Still running and using no CPU for a while: idle in its event loop.
    bool isIdle();
    qint64 processId() const { return m_process.processId(); }
    QString state() const;
    // A field of the runner's /proc status in KiB, such as VmHWM (peak resident memory) or
    // VmPeak (peak address space), or -1.
    qint64 statusKiB(const QByteArray &field) const;

private:
    QProcess m_process;
    QByteArray m_output;
};

#endif // RUNNERPROCESS_H
