#include "lint/checkingthreads.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

using namespace XmlLineBreaks;

// The threads a check runs on, started before it knows its files: each file once, on no thread
// beyond those the files and the jobs allow, whatever the order the threads start in.
class tst_CheckingThreads : public QObject
{
    Q_OBJECT

private slots:
    void eachIndexOnce_data();
    void eachIndexOnce();
    void noWork();
};

void tst_CheckingThreads::eachIndexOnce_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("count");

    QTest::newRow("one job") << 1 << 50;
    QTest::newRow("nothing to do") << 4 << 0;
    QTest::newRow("one item, many jobs") << 8 << 1;
    QTest::newRow("fewer items than jobs") << 8 << 3;
    QTest::newRow("more items than jobs") << 4 << 1000;
    QTest::newRow("more jobs than cores") << 64 << 200;
}

void tst_CheckingThreads::eachIndexOnce()
{
    QFETCH(int, jobs);
    QFETCH(int, count);

    std::vector<int> calls(size_t(count), 0);
    std::mutex mutex;
    std::condition_variable begun;
    int begunCount = 0;
    std::set<int> threadsSeen;
    std::atomic<int> running { 0 };
    std::atomic<quint64> work { 0 };
    // With no more items than jobs, each call waits for all of them to begin: every item is on
    // a thread of its own, whichever threads take them.
    const bool together = count <= jobs;
    const int allowed = CheckingThreads::threadsFor(count, jobs);
    {
        CheckingThreads threads(jobs);
        QCOMPARE(threads.jobs(), jobs);
        threads.forEachIndex(count, [&](int thread, int i) {
            std::unique_lock<std::mutex> lock(mutex);
            ++calls[size_t(i)];
            threadsSeen.insert(thread);
            ++begunCount;
            begun.notify_all();
            if (together)
                begun.wait(lock, [&] { return begunCount == count; });
            ++running;
            lock.unlock();
            // Work of some length on the other threads, which the calling one does not wait
            // for, to see that forEachIndex() does.
            if (thread != 0) {
                quint64 sum = 0;
                for (quint64 n = 0; n < 2000000; ++n)
                    sum = sum * 31 + n;
                work.fetch_add(sum);
            }
            --running;
        });
        QCOMPARE(running.load(), 0);
        // Every call has returned when forEachIndex() does.
        const std::lock_guard<std::mutex> lock(mutex);
        QVERIFY(std::all_of(calls.cbegin(), calls.cend(), [](int n) { return n == 1; }));
    }
    // A thread's number indexes what the caller made for each of the allowed threads.
    if (together)
        QCOMPARE(int(threadsSeen.size()), count);
    for (const int thread : threadsSeen)
        QVERIFY2(thread >= 0 && thread < allowed, qPrintable(QString::number(thread)));
}

void tst_CheckingThreads::noWork()
{
    // A run that stops before its files are known (a configuration that cannot be read): its
    // threads end without work, started or not.
    for (const int jobs : { 1, 2, 16, 1000 })
        CheckingThreads threads(jobs);
}

QTEST_GUILESS_MAIN(tst_CheckingThreads)
#include "tst_checkingthreads.moc"
