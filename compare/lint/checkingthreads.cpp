#include "lint/checkingthreads.h"

#include <QThread>

#include <system_error>

namespace XmlLineBreaks {

int CheckingThreads::threadsFor(int count, int jobs)
{
    return qMax(1, qMin(jobs, count));
}

CheckingThreads::CheckingThreads(int jobs) : m_jobs(qMax(1, jobs))
{
    if (m_jobs == 1)
        return;
    // Where the system gives no thread, the calling one does all the work.
    try {
        m_starter = std::thread([this] { startThreads(); });
    } catch (const std::system_error &) {
    }
}

CheckingThreads::~CheckingThreads()
{
    joinAll();
}

void CheckingThreads::startThreads()
{
    // Before the work is known, no more threads than the cores run: more jobs than that wait to
    // see whether the files need them.
    const int early = qMin(m_jobs, qMax(1, QThread::idealThreadCount()));
    for (int thread = 1; thread < m_jobs; ++thread) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (thread >= early)
                m_changed.wait(lock, [this] { return m_given || m_closed; });
            // Once the work is known: no more threads than it needs, none once it is all taken.
            if (m_closed
                || (m_given && (thread >= threadsFor(m_count, m_jobs) || m_next >= m_count)))
                return;
        }
        try {
            m_threads.emplace_back([this, thread] { waitAndWork(thread); });
        } catch (const std::system_error &) {
            return;
        }
    }
}

void CheckingThreads::waitAndWork(int thread)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_given || m_closed; });
        if (!m_given || thread >= threadsFor(m_count, m_jobs))
            return;
    }
    work(thread);
}

void CheckingThreads::work(int thread)
{
    for (int i = m_next++; i < m_count; i = m_next++)
        (*m_work)(thread, i);
}

void CheckingThreads::forEachIndex(int count, const std::function<void(int, int)> &work)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Q_ASSERT(!m_given && !m_closed);
        m_count = count;
        m_work = &work;
        m_given = true;
    }
    m_changed.notify_all();
    this->work(0);
    // The work outlives no thread that might still call it.
    joinAll();
}

void CheckingThreads::joinAll()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    if (m_starter.joinable())
        m_starter.join();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

} // namespace XmlLineBreaks
