#include "commandmeasurement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

Measurement measure(const QString &program, const QStringList &arguments, const QString &outPath,
                    ChildErrors errors)
{
    std::vector<QByteArray> storage { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outName = QFile::encodeName(outPath);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors == ChildErrors::Discarded)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Measurement m;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.seconds = double(timer.nsecsElapsed()) / 1e9;
    m.peakKiB = usage.ru_maxrss;
    m.ok = WIFEXITED(status);
    m.status = m.ok ? WEXITSTATUS(status) : -1;
    return m;
}

void runRounds(QList<Task> &tasks, int repetitions, const QString &output, ChildErrors errors)
{
    for (int round = 1; round <= repetitions; ++round) {
        for (Task &task : tasks) {
            QTextStream(stderr) << "  round " << round << "/" << repetitions << ": " << task.title
                                << Qt::endl;
            const Measurement m = measure(task.program, task.arguments, output, errors);
            Measurement &result = task.result;
            const bool good = m.ok && task.goodStatuses.contains(m.status);
            if (round == 1 || (good && m.seconds < result.seconds)) {
                const qint64 peak = qMax(result.peakKiB, m.peakKiB);
                result = m;
                result.peakKiB = peak;
            } else {
                result.peakKiB = qMax(result.peakKiB, m.peakKiB);
            }
            if (!good)
                result.ok = false, result.status = m.status;
        }
    }
}

QString mib(qint64 kib)
{
    return QString::number(double(kib) / 1024, 'f', 1);
}

bool report(const QString &what, double value, double limit, const QString &unit)
{
    const bool met = value <= limit;
    out() << what << ": " << QString::number(value, 'f', 2) << unit << " of at most "
          << QString::number(limit, 'f', 2) << unit << ": " << (met ? "yes" : "NO, target missed")
          << Qt::endl;
    return met;
}
