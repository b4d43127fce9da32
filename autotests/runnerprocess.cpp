/*
 * Runs a program on a document through /bin/sh and watches it from outside. The constructor starts
 * it, waitForOutput() gathers its standard error in m_output over successive calls, and isIdle()
 * and statusKiB() read what /proc says of its process id. The destructor kills a program that is
 * still running.
 */
#include "runnerprocess.h"

#include "processticks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

RunnerProcess::RunnerProcess(const QString &runnerPath, const QString &path,
                             const QString &shellPrefix)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited from the test's own environment, these would change the text of Qt's messages,
    // which of them appear or where they go.
    for (const char *name : { "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES", "QT_LOGGING_CONF",
                              "QT_LOGGING_TO_CONSOLE", "QT_FORCE_STDERR_LOGGING" })
        environment.remove(QString::fromLatin1(name));
    m_process.setProcessEnvironment(environment);
    // The two paths arrive as arguments, not as part of the command, so spaces or quotes in them
    // do no harm. Through exec the runner takes over the shell's process id, so processId() and
    // /proc speak of the runner itself.
    const QString command = (shellPrefix.isEmpty() ? QString() : shellPrefix + QLatin1String("; "))
            + QLatin1String("exec \"$0\" \"$1\"");
    m_process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command, runnerPath, path });
    m_process.waitForStarted();
}

RunnerProcess::~RunnerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray RunnerProcess::waitForOutput(qint64 size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Short waits of 100 ms let the loop notice the deadline or the runner's end even when nothing
    // is written.
    while (m_output.size() < size && !deadline.hasExpired()
           && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        m_output += m_process.readAllStandardError();
    }
    // Anything written after what was awaited shows up too.
    m_process.waitForReadyRead(200);
    m_output += m_process.readAllStandardError();
    return m_output;
}

bool RunnerProcess::isIdle()
{
    if (m_process.state() != QProcess::Running)
        return false;
    const qint64 before = cpuTicks(m_process.processId());
    QThread::msleep(500);
    const qint64 after = cpuTicks(m_process.processId());
    // A failed reading gives -1 twice, which would pass as unchanged without the check for before
    // >= 0.
    return m_process.state() == QProcess::Running && before >= 0 && after == before;
}

QString RunnerProcess::state() const
{
    if (m_process.state() == QProcess::Running)
        return QStringLiteral("running");
    return QStringLiteral("ended (%1, code %2)")
            .arg(m_process.exitStatus() == QProcess::CrashExit ? QLatin1String("crashed")
                                                               : QLatin1String("exited"))
            .arg(m_process.exitCode());
}

qint64 RunnerProcess::statusKiB(const QByteArray &field) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // With the colon, a field matches by its whole name; "VmHWM:    1234 kB" then gives 1234.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
