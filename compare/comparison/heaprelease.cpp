#include "comparison/heaprelease.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>

namespace XmlLineBreaks {

namespace {
// glibc's own default: blocks of up to 64 * sizeof(size_t) / 4 bytes are kept apart.
constexpr int defaultFastBlockBytes = 64 * int(sizeof(size_t)) / 4;
} // namespace
#endif

HeapRelease::HeapRelease()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

HeapRelease::~HeapRelease()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, defaultFastBlockBytes);
    malloc_trim(0);
#endif
}

} // namespace XmlLineBreaks
