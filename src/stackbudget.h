#ifndef STACKBUDGET_H
#define STACKBUDGET_H

#include <QtGlobal>

// The stack of the thread that made it: how much of it is left below the caller's frame.
// Recursive parsers (QXmlSimpleReader, and Qt 5's DOM built on it) recurse once per level of
// element nesting; they ask this before each level instead of trusting a fixed depth, so that
// they read as deep as the thread's real stack allows.
class StackBudget
{
public:
    // Measures the calling thread's stack. A stack larger than unlimitedStackCap (as the main
    // thread's is under ulimit -s unlimited) counts as that many bytes from its top.
    StackBudget();

    // Bytes left between the caller's frame and the low end of the stack. Only meaningful on
    // the thread that made the budget.
    qint64 remainingBytes() const
    {
        return qint64(quintptr(__builtin_frame_address(0))) - qint64(m_lowEnd);
    }

    static constexpr qint64 unlimitedStackCap = 256 * 1024 * 1024;

private:
    quintptr m_lowEnd = 0;
};

#endif // STACKBUDGET_H
