#ifndef HANDOFF_H
#define HANDOFF_H

#include <QVector>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace XmlLineBreaks {

// Items made on one thread and taken, in the order they were made, by another: for a large
// document, so that the reader's scan on one thread and the work on each start tag it passes on
// the other overlap. Items go across a batch at a time, and at most a few batches wait: the
// memory stays small however long the document. Unthreaded (a small document, where a thread
// would cost more than it saves, or a system that gives no thread), each item is taken at once
// on the calling thread. Either way, every item given has been taken when finish() returns; an
// exception that taking one threw on the other thread (memory run out) is thrown again there,
// and the items after it are dropped.
template<typename Item, typename Take>
class Handoff
{
public:
    Handoff(Take take, bool threaded) : m_take(std::move(take))
    {
        if (!threaded)
            return;
        m_batch.reserve(batchSize);
        try {
            m_taker = std::thread([this] { takeBatches(); });
        } catch (const std::system_error &) {
            // No thread to be had: the items are taken here.
        }
    }

    // Without finish(), as when the giving thread unwinds, a failure of the taker's is dropped.
    ~Handoff() { join(); }
    Handoff(const Handoff &) = delete;
    Handoff &operator=(const Handoff &) = delete;

    void give(const Item &item)
    {
        if (!m_taker.joinable()) {
            m_take(item);
            return;
        }
        m_batch.append(item);
        if (m_batch.size() == batchSize)
            sendBatch();
    }

    // Waits until every item given has been taken.
    void finish()
    {
        if (!m_taker.joinable())
            return;
        sendBatch();
        join();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static constexpr int batchSize = 4096;
    static constexpr size_t batchesWaiting = 4;

    void join()
    {
        if (!m_taker.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        m_taker.join();
    }

    void sendBatch()
    {
        if (m_batch.isEmpty())
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting.size() < batchesWaiting; });
        m_waiting.push_back(std::move(m_batch));
        lock.unlock();
        m_changed.notify_all();
        m_batch = QVector<Item>();
        m_batch.reserve(batchSize);
    }

    void takeBatches()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_closed; });
            if (m_waiting.empty())
                return;
            const QVector<Item> batch = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            m_changed.notify_all();
            if (m_failure)
                continue;
            try {
                for (const Item &item : batch)
                    m_take(item);
            } catch (...) {
                m_failure = std::current_exception();
            }
        }
    }

    Take m_take;
    QVector<Item> m_batch; // being filled by the giving thread
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QVector<Item>> m_waiting;
    bool m_closed = false;
    std::exception_ptr m_failure; // the taker's, read once it is joined
    std::thread m_taker;
};

} // namespace XmlLineBreaks

#endif // HANDOFF_H
