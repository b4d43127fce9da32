#ifndef HEAPRELEASE_H
#define HEAPRELEASE_H

namespace XmlLineBreaks {

// Gives what is freed while one lives back to the system, in time for what runs after it.
// glibc keeps the small blocks of a released DOM (millions of nodes) resident, apart in its
// fast bins, and merges them all in one pass over every block on its next large allocation:
// seconds, with their pages still counted. Here each freed block merges with its free
// neighbours at once, and at the end the free pages are handed back. Does nothing where the C
// library is not glibc.
class HeapRelease
{
public:
    HeapRelease();
    ~HeapRelease();
    HeapRelease(const HeapRelease &) = delete;
    HeapRelease &operator=(const HeapRelease &) = delete;
};

} // namespace XmlLineBreaks

#endif // HEAPRELEASE_H
