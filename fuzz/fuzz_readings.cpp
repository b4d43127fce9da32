#include "readingsharness.h"

#include <QHash>
#include <QRegularExpression>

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
    static const QRegularExpression escapes(QStringLiteral(R"(\\[^\\"])"));
    if (text.startsWith(QLatin1Char('"'))) { // a report line: its name, label and escapes
        QString shape = text.left(text.indexOf(QLatin1String(": ")) + 1);
        QRegularExpressionMatchIterator found = escapes.globalMatch(text);
        while (found.hasNext())
            shape += found.next().captured().left(2);
        const int lengthClass = 32 - __builtin_clz(uint(text.size()) | 1u);
        return shape + QString::number(lengthClass);
    }
    return text; // a header, an open-failure line or an error line
}

} // namespace

// libFuzzer's entry point: every input is a document for the four readings, and every line
// they write must have its form; the harness aborts at the first that does not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static ReadingsHarness harness(ReadingsHarness::AbortAtViolation);
    harness.run(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));

    int reading = 0;
    for (const QString &text : harness.messages()) {
        reading += text.startsWith(QLatin1Char('\n'));
        const uint feature = qHash(lineShape(text), uint(reading));
        std::uint8_t &counter = outputFeatures[feature % sizeof(outputFeatures)];
        counter = std::uint8_t(counter + 1);
    }
    return 0;
}
