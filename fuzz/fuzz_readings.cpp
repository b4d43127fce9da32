#include "readingsharness.h"

#include <QHash>
#include <QtAlgorithms>

#include <cstddef>
#include <cstdint>

namespace {

// Qt's parsers are not instrumented, so libFuzzer sees little of what an input does inside
// them. What the readings write tells more: every distinct line shape (which reading, which
// error, which escapes a value needed, roughly how long it is) counts as a feature of its own,
// and inputs that reach a new one are kept.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outputFeatures[1 << 14];

QString lineShape(const QString &text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text; // a header, an open-failure line or an error line
    // A report line: its name and label, the kinds of escape in it, the magnitude of its length.
    QString shape = text.left(text.indexOf(QLatin1String(": ")) + 1);
    QString escape(2, QLatin1Char('\\'));
    for (const char kind : { 'b', 'f', 'n', 'r', 't', 'u', 'U', '"', '\\' }) {
        escape[1] = QLatin1Char(kind);
        if (text.contains(escape))
            shape += escape;
    }
    const int lengthClass = 32 - int(qCountLeadingZeroBits(quint32(text.size()) | 1u));
    return shape + QString::number(lengthClass);
}

} // namespace

// libFuzzer's entry point: every input is a document for the four readings, and every line
// they write must have its form; the harness aborts at the first that does not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static ReadingsHarness harness(ReadingsHarness::AbortAtViolation);
    harness.run(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));

    // Each shape is set once, however often it is written: libFuzzer takes a counter that
    // grows into a new range for a new feature, so counting lines would keep every input that
    // only repeats an element.
    int reading = 0;
    for (const QString &text : harness.messages()) {
        reading += text.startsWith(QLatin1Char('\n'));
        const uint feature = qHash(lineShape(text), uint(reading));
        outputFeatures[feature % sizeof(outputFeatures)] = 1;
    }
    return 0;
}
