#ifndef ADDRESSSANITIZER_H
#define ADDRESSSANITIZER_H

// XML_ADDRESS_SANITIZER is defined where the test is built with AddressSanitizer: GCC says so
// with __SANITIZE_ADDRESS__, Clang through __has_feature. A test that runs under `ulimit -v`
// skips there, since the sanitizer reserves far more address space than any such limit.
#if defined(__SANITIZE_ADDRESS__)
#define XML_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XML_ADDRESS_SANITIZER 1
#endif
#endif

#endif // ADDRESSSANITIZER_H
