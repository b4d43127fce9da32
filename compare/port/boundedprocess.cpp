/*
 * Starts a child with posix_spawn in a process group of its own and drains its two output pipes on
 * a thread. That thread gathers the bytes into m_result, waits for the child, then publishes
 * m_status and m_done under m_mutex; finish waits for this, applies the timeout and turns the
 * status into the result. A third pipe wakes the thread out of its poll. m_done and m_result are
 * not reset between runs, so one object serves one run: start, then finish.
 */
#include "port/boundedprocess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace XmlLineBreaks {

namespace {

// The -1 left behind makes a second close harmless, and poll skips negative descriptors, so a
// closed one can stay in its array.
void closeHandle(int &handle)
{
    if (handle >= 0)
        ::close(handle);
    handle = -1;
}

// A descriptor that becomes readable when the child ends, where the system has them.
int processHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
    // A failed call gives -1 too: the reader then goes on until both pipes end or it is told to
    // stop.
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

BoundedProcess::~BoundedProcess()
{
    // Still joinable means that finish has not collected this run.
    if (m_reader.joinable()) {
        ::kill(-m_pid, SIGKILL);
        // The kill alone may not end the pipes: a process that moved to another group can still
        // hold them open.
        stopReading();
        m_reader.join();
    }
    // Closed only after the join, since the reader polls and closes the same members.
    closeHandle(m_output);
    closeHandle(m_errors);
    closeHandle(m_stopRead);
    closeHandle(m_stopWrite);
}

void BoundedProcess::start(const QString &program, const QStringList &arguments,
                           const ProcessLimits &limits)
{
    m_limits = limits;
    // Taken before the spawn, so the timeout also counts the time the caller spends before it
    // calls finish.
    m_started = std::chrono::steady_clock::now();
    int output[2] = { -1, -1 };
    int errors[2] = { -1, -1 };
    int stop[2] = { -1, -1 };
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0
        || ::pipe2(stop, O_CLOEXEC) != 0) {
        // errno is read first because a close may change it; pipes not made yet are still -1 and
        // are skipped.
        m_result.startError = qt_error_string(errno);
        for (int handle : { output[0], output[1], errors[0], errors[1], stop[0], stop[1] }) {
            if (handle >= 0)
                ::close(handle);
        }
        return;
    }
    m_output = output[0];
    m_errors = errors[0];
    m_stopRead = stop[0];
    m_stopWrite = stop[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (limits.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, limits.input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose O_CLOEXEC, so of these pipes the child keeps only its outputs.
    // The parent closes its own write ends after the spawn, or the reader would never see the end
    // of either pipe.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The command may catch its own signals, and a shell may have left SIGPIPE ignored or a
    // signal blocked: the child gets them as a program expects.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group numbered like the child, which is why kill(-m_pid) reaches what
    // the child started as well.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> bytes { path };
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    // argv only points into bytes, which therefore has to stay alive and unchanged until the spawn
    // returns.
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
            ::posix_spawn(&m_pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    ::close(errors[1]);
    if (spawned != 0) {
        m_pid = -1;
        // posix_spawn returns its error number instead of setting errno.
        m_result.startError = qt_error_string(spawned);
        return;
    }
    m_group.holdProcessGroup(int(m_pid));
    // Without a reader nobody would drain or reap the child, so it is ended and reaped here;
    // finish then finds no thread and returns startError.
    try {
        m_reader = std::thread([this] { readOutputs(); });
    } catch (const std::system_error &error) {
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_group.release();
        m_pid = -1;
        m_result.startError = QString::fromLocal8Bit(error.what());
    }
}

void BoundedProcess::stopReading()
{
    const char byte = 's';
    // One byte is enough: the reader never takes it out, so the pipe stays readable.
    while (::write(m_stopWrite, &byte, 1) < 0 && errno == EINTR) { }
}

// The reader: both outputs as they come, until both end, the child ends (what a child of its
// own that still holds them writes after is not waited for), or the caller stops it.
void BoundedProcess::readOutputs()
{
    int ended = processHandle(m_pid);
    bool childEnded = false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        pollfd handles[4] = { { m_output, POLLIN, 0 },
                              { m_errors, POLLIN, 0 },
                              { m_stopRead, POLLIN, 0 },
                              { ended, POLLIN, 0 } };
        // A child may close both outputs and run on: the wait after the loop then lasts until it
        // ends or finish kills it.
        if (m_output < 0 && m_errors < 0)
            break;
        // Once the child has ended, what is left in the pipes is read without waiting.
        const int ready = ::poll(handles, 4, childEnded ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 comes only from the poll that does not wait, once the child has ended: the pipes are
        // empty.
        if (ready <= 0 || (handles[2].revents & POLLIN))
            break;
        if (handles[3].revents & POLLIN) {
            childEnded = true;
            closeHandle(ended);
        }
        for (int channel = 0; channel < 2; ++channel) {
            int &handle = channel == 0 ? m_output : m_errors;
            // A hang-up counts as ready, so that the read returns 0 and the handle is closed.
            if (handle < 0 || !(handles[channel].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(handle, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                closeHandle(handle);
                continue;
            }
            QByteArray &kept = channel == 0 ? m_result.output : m_result.errors;
            const qint64 bound = channel == 0 ? m_limits.outputBytes : m_limits.errorBytes;
            // With a bound of 65536, 60000 bytes held and 10000 read, standard error keeps 5536
            // more and later reads add nothing; standard output drops the whole 10000 and ends the
            // run.
            if (kept.size() + got <= bound) {
                kept.append(buffer.data(), int(got));
            } else if (channel == 0) {
                m_result.outputTooLarge = true;
                ::kill(-m_pid, SIGKILL);
                closeHandle(m_output);
                closeHandle(m_errors);
            } else {
                kept.append(buffer.data(), int(bound - kept.size()));
            }
        }
    }
    closeHandle(ended);
    // Waited for, and what it started and left behind ended, before its number is given back
    // to the system: until then no other group can have it.
    siginfo_t info = {};
    while (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
    ::kill(-m_pid, SIGKILL);
    m_group.release();
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    // Published last: finish reads the status and the outputs only after it has seen m_done and
    // joined.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
    m_done = true;
    m_ended.notify_all();
}

ProcessResult BoundedProcess::finish()
{
    // No thread: the start failed, or an earlier call already collected the run, and the stored
    // result is given again.
    if (!m_reader.joinable())
        return m_result;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_limits.timeoutSeconds > 0) {
            // With a timeout of 10 seconds and a call 4 seconds after the start, 6 are left.
            const auto deadline = m_started + std::chrono::seconds(m_limits.timeoutSeconds);
            if (!m_ended.wait_until(lock, deadline, [this] { return m_done; })) {
                m_result.timedOut = true;
                ::kill(-m_pid, SIGKILL);
                stopReading();
            }
        }
        m_ended.wait(lock, [this] { return m_done; });
    }
    m_reader.join();
    if (WIFSIGNALED(m_status)) {
        // A SIGKILL sent for the timeout or the bound is not the child's own crash. exitCode stays
        // 0 after any signal, so callers must check the flags before it.
        m_result.crashed = !m_result.timedOut && !m_result.outputTooLarge;
        m_result.signal = WTERMSIG(m_status);
    } else if (WIFEXITED(m_status)) {
        m_result.exitCode = WEXITSTATUS(m_status);
    }
    return m_result;
}

} // namespace XmlLineBreaks
