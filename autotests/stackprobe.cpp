// Reads one document with the simple reader, writing the program's lines to standard error,
// and says on standard output how deep it went:
//
//     stackprobe [--thread-stack BYTES [--paint]] PATH
//
// "deepest N" is the deepest level of elements that the reader let through. With
// --thread-stack the reading runs on a thread with a stack of that size, otherwise on the main
// thread; --paint fills that thread's stack with a pattern first and then says how many bytes
// at its low end the reading never touched ("untouched N"), which shows how close it came.

#include "src/readinglog.h"
#include "src/stackbudget.h"
#include "src/xmlreadings.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

constexpr quint64 pattern = 0x5A17C0DE5A17C0DEull;

// Counts the levels on the way down: each VALID_ELEMENT of the probe's documents holds the next.
class DepthSink : public ReadingLog
{
public:
    void valueRead(Reading reading, const ReportedValue &value) override
    {
        ReadingLog::valueRead(reading, value);
        m_deepest = qMax(m_deepest, value.elementIndex + 1);
    }

    qint64 deepest() const { return m_deepest; }

private:
    qint64 m_deepest = 0;
};

// Writing below the current frame is what this is for; the sanitizer must not look.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address, noinline))
#endif
void paint(quintptr from, quintptr to)
{
    for (auto word = reinterpret_cast<volatile quint64 *>(from); quintptr(word) < to; ++word)
        *word = pattern;
}

#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address, noinline))
#endif
qint64
untouchedBytes(quintptr from, quintptr to)
{
    auto word = reinterpret_cast<volatile quint64 *>(from);
    while (quintptr(word) < to && *word == pattern)
        ++word;
    return qint64(quintptr(word) - from);
}

qint64 probe(const QString &path, bool painted, qint64 *untouched)
{
    DepthSink sink;
    if (!painted) {
        parseWithQXmlSimpleReader(path, sink);
        return sink.deepest();
    }
    const StackBudget budget;
    const auto here = quintptr(__builtin_frame_address(0));
    const quintptr lowEnd = here - quintptr(budget.remainingBytes());
    // Leave this frame and what paint() itself needs alone.
    paint(lowEnd, here - 16 * 1024);
    parseWithQXmlSimpleReader(path, sink);
    *untouched = untouchedBytes(lowEnd, here);
    return sink.deepest();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    qint64 threadStack = 0;
    bool painted = false;
    if (arguments.size() >= 3 && arguments.first() == QLatin1String("--thread-stack")) {
        threadStack = arguments.at(1).toLongLong();
        arguments = arguments.mid(2);
        if (!arguments.isEmpty() && arguments.first() == QLatin1String("--paint")) {
            painted = true;
            arguments.removeFirst();
        }
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: stackprobe [--thread-stack BYTES [--paint]] PATH\n");
        return 2;
    }
    const QString path = arguments.first();

    qint64 deepest = 0;
    qint64 untouched = -1;
    if (threadStack > 0) {
        QScopedPointer<QThread> reading(
                QThread::create([&] { deepest = probe(path, painted, &untouched); }));
        reading->setStackSize(uint(threadStack));
        reading->start();
        reading->wait();
    } else {
        deepest = probe(path, false, &untouched);
    }
    std::printf("deepest %lld\n", static_cast<long long>(deepest));
    if (painted)
        std::printf("untouched %lld\n", static_cast<long long>(untouched));
    return 0;
}
