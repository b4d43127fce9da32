#include "compareharness.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's parsers are not instrumented: how each reading ended and what the check and the fix
// said tell libFuzzer more of what an input did inside them. Each distinct line is a feature.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outcomeFeatures[1 << 14];

} // namespace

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
    uint reading = 0;
    for (const QString &outcome : harness.outcomes())
        outcomeFeatures[qHash(outcome, reading++) % sizeof(outcomeFeatures)] = 1;
    return 0;
}
