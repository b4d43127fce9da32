/*
 * Passes the numbers from 0 up through a Handoff and checks that the taker gets each of them once,
 * in order, and on the expected thread. The row sizes lie around 4096, the batch size the rows
 * assume. What the taker records is plain unlocked data, so the test reads it after finish() has
 * returned.
 */
#include "lint/handoff.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace XmlLineBreaks;

class tst_Handoff : public QObject
{
    Q_OBJECT

private slots:
    void inOrder_data();
    void inOrder();
};

void tst_Handoff::inOrder_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>(
            "heldUntil"); // the taker waits at its first item until this many are given

    QTest::newRow("nothing") << true << 0 << 0;
    QTest::newRow("one") << true << 1 << 0;
    QTest::newRow("one short of a batch") << true << 4095 << 0;
    QTest::newRow("one batch") << true << 4096 << 0;
    QTest::newRow("a batch and one") << true << 4097 << 0;
    // The taker held back while three batches wait: they must still come in order.
    QTest::newRow("batches waiting") << true << 100000 << 3 * 4096 + 1;
    QTest::newRow("unthreaded") << false << 10000 << 0;
}

void tst_Handoff::inOrder()
{
    QFETCH(bool, threaded);
    QFETCH(int, count);
    QFETCH(int, heldUntil);

    std::atomic<int> given { 0 };
    std::vector<int> taken;
    bool otherThread = false;
    const std::thread::id giver = std::this_thread::get_id();
    const auto take = [&](const int &item) {
        if (taken.empty()) {
            otherThread = std::this_thread::get_id() != giver;
            // Needs heldUntil to be no more than count, and 0 when unthreaded, or the wait has no
            // end. With 12289, give() has to accept that many items while the first is still being
            // taken.
            while (given.load() < heldUntil)
                std::this_thread::yield();
        }
        taken.push_back(item);
    };
    {
        Handoff<int, decltype(take)> handoff(take, threaded);
        for (int i = 0; i < count; ++i) {
            handoff.give(i);
            ++given;
        }
        handoff.finish();
        QCOMPARE(int(taken.size()), count);
    }
    for (int i = 0; i < count; ++i)
        QCOMPARE(taken[size_t(i)], i);
    // With no items the taker does not run, so the flag stays false even when threaded.
    QCOMPARE(otherThread, threaded && count > 0);
}

QTEST_GUILESS_MAIN(tst_Handoff)
#include "tst_handoff.moc"
