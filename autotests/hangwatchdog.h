#ifndef HANGWATCHDOG_H
#define HANGWATCHDOG_H

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// Ends the process when one piece of work runs far longer than it ever should, naming the
// work: a hang then says where it hung instead of running into ctest's time-out. The bound
// is for hangs only; it measures nothing.
class HangWatchdog
{
public:
    explicit HangWatchdog(int seconds);
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog &) = delete;
    HangWatchdog &operator=(const HangWatchdog &) = delete;

    void start(const QString &work);
    void stop();

private:
    void watch();

    const int m_seconds;
    QMutex m_mutex;
    QWaitCondition m_changed;
    QString m_work; // empty while nothing is timed
    QDeadlineTimer m_deadline;
    bool m_quit = false;
    std::unique_ptr<QThread> m_thread;
};

#endif // HANGWATCHDOG_H
