#ifndef BOUNDEDPROCESS_H
#define BOUNDEDPROCESS_H

#include "core/removalonsignal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace XmlLineBreaks {

// The bounds of one run: what is held of each output, and how long it may take.
struct ProcessLimits
{
    qint64 outputBytes = 64 * 1024; // standard output: past this the run is ended
    qint64 errorBytes = 64 * 1024; // standard error: its start kept, the rest read and dropped
    int timeoutSeconds = 0; // from its start to its end; 0 waits as long as it takes
    int input = -1; // a descriptor it reads as its standard input; -1 for /dev/null
};

struct ProcessResult
{
    QString startError; // why it could not be run at all
    bool timedOut = false; // ended, with SIGKILL, at the timeout
    bool outputTooLarge = false; // ended, with SIGKILL, past the output's bound
    bool crashed = false; // ended by a signal of its own
    int signal = 0;
    int exitCode = 0;
    QByteArray output;
    QByteArray errors; // its start, up to the bound
};

// A program run as a child, given nothing on standard input, its standard output and error
// read as they come by a thread of its own, so that the program never waits on a full pipe
// however long the caller takes meanwhile, and neither output grows past its bound. The child
// runs in a process group of its own with the signals as a program expects them; what it
// starts is ended with it, and with the command when a signal ends the command.
class BoundedProcess
{
public:
    BoundedProcess() = default;
    ~BoundedProcess(); // ends a run that was not waited for
    BoundedProcess(const BoundedProcess &) = delete;
    BoundedProcess &operator=(const BoundedProcess &) = delete;

    // program is run by its path, never looked for on PATH.
    void start(const QString &program, const QStringList &arguments, const ProcessLimits &limits);
    // Waits for its end, or ends it at the timeout.
    ProcessResult finish();

private:
    void readOutputs();
    void stopReading();

    ProcessLimits m_limits;
    std::chrono::steady_clock::time_point m_started;
    pid_t m_pid = -1;
    int m_output = -1;
    int m_errors = -1;
    int m_stopRead = -1; // written to when the reader is to stop
    int m_stopWrite = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    int m_status = 0;
    ProcessResult m_result;
    RemovalOnSignal m_group;
};

} // namespace XmlLineBreaks

#endif // BOUNDEDPROCESS_H
