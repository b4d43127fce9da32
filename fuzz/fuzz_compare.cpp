#include "compareharness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry point: every input is a document for the comparison, the check and the
// fix; a fix that breaks its promises aborts, so that libFuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static CompareHarness harness;
    if (!harness.isValid()) {
        std::fprintf(stderr, "cannot open the harness's temporary files\n");
        std::abort();
    }
    const QString violation =
            harness.run(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!violation.isEmpty()) {
        std::fprintf(stderr, "Broken fix: %s\n", violation.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
