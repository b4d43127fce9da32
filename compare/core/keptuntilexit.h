#ifndef KEPTUNTILEXIT_H
#define KEPTUNTILEXIT_H

#include <memory>
#include <type_traits>
#include <utility>

// AddressSanitizer's leak check sees only what is freed.
#if defined(__SANITIZE_ADDRESS__)
#define XML_KEPT_FREED_AT_ONCE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XML_KEPT_FREED_AT_ONCE 1
#endif
#endif

namespace XmlLineBreaks {

namespace Detail {
// Holds value to the end of the process, never destroyed; reachable, so that a leak check of a
// build without AddressSanitizer (valgrind) counts it as memory in use. Safe from any thread.
void keepUntilExit(std::shared_ptr<void> value);
} // namespace Detail

// Leaves value alive, never destroyed, for the system to take back when the process ends, as a
// compiler does with its trees: for what a run about to end has no more use for and that holds
// memory alone (the names and paths of every file of a walk, whose freeing one by one is the last
// serial work of a run over many files). Never for anything a destructor must do something for:
// a temporary file removed, an output flushed, a descriptor's error read. A build with
// AddressSanitizer destroys value at once, so that its leak check still sees what each
// destructor frees.
template<typename T>
void keepUntilExit(T &&value)
{
    using Value = std::decay_t<T>;
#ifdef XML_KEPT_FREED_AT_ONCE
    Value discarded(std::forward<T>(value));
#else
    Detail::keepUntilExit(std::make_shared<Value>(std::forward<T>(value)));
#endif
}

} // namespace XmlLineBreaks

#endif // KEPTUNTILEXIT_H
