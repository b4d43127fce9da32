#ifndef CHECKINGTHREADS_H
#define CHECKINGTHREADS_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace XmlLineBreaks {

// The threads that check a run's files, started before the files are known, while a walk lists
// them: a thread of its own starts them one by one, so that neither the walk nor the checking
// waits for their start. Each waits for the work. Until the files are known no more are started
// than the machine has cores; once they are, no more than they need (threadsFor()), and those
// started beyond that end at once.
class CheckingThreads
{
public:
    // The threads for count items: no more than jobs, nor than items, and at least one.
    static int threadsFor(int count, int jobs);

    // Up to jobs - 1 threads besides the calling one; none for one job.
    explicit CheckingThreads(int jobs);
    // Every thread joined: those that were given no work end without any.
    ~CheckingThreads();
    CheckingThreads(const CheckingThreads &) = delete;
    CheckingThreads &operator=(const CheckingThreads &) = delete;

    int jobs() const { return m_jobs; }

    // Runs work(thread, i) once for every i below count, on threadsFor(count, jobs) threads
    // at most (thread 0 the calling one, each below that number), each taking the next index as
    // it becomes free; returns once every call has returned. Called once. Where the system
    // gives fewer threads, those it gave do the work.
    void forEachIndex(int count, const std::function<void(int, int)> &work);

private:
    void startThreads(); // on m_starter
    void waitAndWork(int thread);
    void work(int thread);
    void joinAll();

    const int m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_given = false; // the work is known
    bool m_closed = false; // no thread is to be started, nor to take work, any more
    int m_count = 0;
    const std::function<void(int, int)> *m_work = nullptr;
    std::atomic<int> m_next { 0 };
    std::thread m_starter;
    std::vector<std::thread> m_threads; // the starter's until it is joined
};

} // namespace XmlLineBreaks

#endif // CHECKINGTHREADS_H
