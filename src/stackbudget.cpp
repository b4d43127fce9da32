#include "src/stackbudget.h"

#include <pthread.h>

namespace {

// Where nothing can be learnt of the stack, as much as any thread is sure to have.
constexpr qint64 fallbackStackBytes = 512 * 1024;

} // namespace

StackBudget::StackBudget()
{
    const auto frame = quintptr(__builtin_frame_address(0));
    m_lowEnd = frame - fallbackStackBytes;

    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void *lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || !lowest || size == 0)
        return;

    const auto top = quintptr(lowest) + size;
    if (frame <= quintptr(lowest) || frame > top)
        return; // not the stack glibc describes (an alternate signal stack, say)
    quintptr lowEnd = quintptr(lowest);
    // glibc sizes the main thread's stack from RLIMIT_STACK; without a limit it reports all the
    // room down to the next mapping, which later mappings may take.
    if (size > quintptr(unlimitedStackCap))
        lowEnd = top - quintptr(unlimitedStackCap);
    m_lowEnd = lowEnd;
}
