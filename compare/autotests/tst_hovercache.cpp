#include "comparison/documentcomparison.h"
#include "lsp/attributehover.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace XmlLineBreaks;

// The hovers' cache of one version: a comparison made once per names however many hovers ask
// for it at once, comparisons of other names made side by side, and no more kept than its bound.
class tst_HoverCache : public QObject
{
    Q_OBJECT

private slots:
    void otherNamesSideBySide();
    void sameNamesMadeOnce();
    void failedNotKept();
    void bounded();
};

namespace {

// Long enough for any machine, sanitizers included; only a fault makes a test wait this long.
constexpr auto eventTimeout = std::chrono::seconds(60);

DocumentComparison named(const QString &name)
{
    DocumentComparison comparison;
    comparison.displayName = name;
    return comparison;
}

} // namespace

// Each comparison waits until the other has begun: made one after the other (under the cache's
// lock), the first would wait in vain.
void tst_HoverCache::otherNamesSideBySide()
{
    HoverCache cache;
    std::promise<void> firstBegun;
    std::promise<void> secondBegun;
    std::shared_future<void> first = firstBegun.get_future().share();
    std::shared_future<void> second = secondBegun.get_future().share();
    std::atomic<bool> sawOther[2] = { { false }, { false } };

    const auto hover = [&](int which, const QString &attribute) {
        return cache.comparison(QStringLiteral("E"), attribute, [&, which](bool &) {
            (which == 0 ? firstBegun : secondBegun).set_value();
            sawOther[which] = (which == 0 ? second : first).wait_for(eventTimeout)
                    == std::future_status::ready;
            return named(attribute);
        });
    };
    std::shared_ptr<const DocumentComparison> a;
    std::thread other([&] { a = hover(0, QStringLiteral("A")); });
    const std::shared_ptr<const DocumentComparison> b = hover(1, QStringLiteral("B"));
    other.join();

    QVERIFY2(sawOther[0] && sawOther[1], "the comparisons of other names did not run at once");
    QCOMPARE(a->displayName, QStringLiteral("A"));
    QCOMPARE(b->displayName, QStringLiteral("B"));
}

// A hover of the names being compared waits for that comparison and makes none of its own.
void tst_HoverCache::sameNamesMadeOnce()
{
    HoverCache cache;
    std::promise<void> begun;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> made { 0 };
    const auto compare = [&](bool &) {
        if (++made == 1) {
            begun.set_value();
            released.wait_for(eventTimeout);
        }
        return named(QStringLiteral("made"));
    };

    std::shared_ptr<const DocumentComparison> first;
    std::thread making(
            [&] { first = cache.comparison(QStringLiteral("E"), QStringLiteral("A"), compare); });
    QVERIFY(begun.get_future().wait_for(eventTimeout) == std::future_status::ready);
    std::promise<void> asking;
    std::shared_ptr<const DocumentComparison> second;
    std::thread waiting([&] {
        asking.set_value();
        second = cache.comparison(QStringLiteral("E"), QStringLiteral("A"), compare);
    });
    // It asks while the first is made (or finds it made, if it is that slow to ask).
    QVERIFY(asking.get_future().wait_for(eventTimeout) == std::future_status::ready);
    release.set_value();
    making.join();
    waiting.join();

    QCOMPARE(made.load(), 1);
    QVERIFY(first);
    QCOMPARE(second, first);
}

void tst_HoverCache::failedNotKept()
{
    HoverCache cache;
    int made = 0;
    bool failing = true;
    const auto compare = [&](bool &failed) {
        ++made;
        failed = failing;
        return named(QStringLiteral("made"));
    };
    cache.comparison(QStringLiteral("E"), QStringLiteral("A"), compare);
    failing = false;
    const auto kept = cache.comparison(QStringLiteral("E"), QStringLiteral("A"), compare);
    QCOMPARE(made, 2);
    QCOMPARE(cache.comparison(QStringLiteral("E"), QStringLiteral("A"), compare), kept);
    QCOMPARE(made, 2);
}

// The least recently asked for goes first: asking again keeps one.
void tst_HoverCache::bounded()
{
    HoverCache cache;
    int made = 0;
    const auto ask = [&](int name) {
        cache.comparison(QStringLiteral("E"), QString::number(name), [&](bool &) {
            ++made;
            return named(QString::number(name));
        });
    };
    for (size_t name = 0; name < HoverCache::keptComparisons; ++name)
        ask(int(name));
    ask(0); // now the most recent
    QCOMPARE(made, int(HoverCache::keptComparisons));
    ask(int(HoverCache::keptComparisons)); // pushes out 1
    ask(0);
    QCOMPARE(made, int(HoverCache::keptComparisons) + 1);
    ask(1);
    QCOMPARE(made, int(HoverCache::keptComparisons) + 2);
}

QTEST_GUILESS_MAIN(tst_HoverCache)
#include "tst_hovercache.moc"
