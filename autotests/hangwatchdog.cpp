#include "hangwatchdog.h"

#include <cstdio>
#include <cstdlib>

HangWatchdog::HangWatchdog(int seconds)
    : m_seconds(seconds), m_thread(QThread::create([this] { watch(); }))
{
    m_thread->start();
}

HangWatchdog::~HangWatchdog()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_changed.wakeAll();
    }
    m_thread->wait();
}

void HangWatchdog::start(const QString &work)
{
    QMutexLocker locker(&m_mutex);
    m_work = work;
    m_deadline = QDeadlineTimer(qint64(m_seconds) * 1000);
    m_changed.wakeAll();
}

void HangWatchdog::stop()
{
    QMutexLocker locker(&m_mutex);
    m_work.clear();
    m_changed.wakeAll();
}

void HangWatchdog::watch()
{
    QMutexLocker locker(&m_mutex);
    while (!m_quit) {
        if (m_work.isEmpty()) {
            m_changed.wait(&m_mutex);
        } else if (m_deadline.hasExpired()) {
            std::fprintf(stderr, "HangWatchdog: still busy after %d s with %s\n", m_seconds,
                         m_work.toLocal8Bit().constData());
            std::fflush(stderr);
            std::abort();
        } else {
            m_changed.wait(&m_mutex, m_deadline);
        }
    }
}
