#include "portrules.h"

#include <array>

namespace {

const std::array<PortRuleInfo, 5> rules { {
        { PortRule::LiteralBreakNormalised, QLatin1String("XLP001"),
          QLatin1String("literal-break-normalised"),
          QLatin1String("Qt 6 reads a literal line break or tab in the value as a space"),
          QLatin1String("--fix writes it as a character reference, which both read the same") },
        { PortRule::DtdDefaultAdded, QLatin1String("XLP002"), QLatin1String("dtd-default-added"),
          QLatin1String("Qt 6 adds the attribute's default, which the DTD declares"),
          QLatin1String("write the attribute in the element to read the same on both") },
        { PortRule::TokenizedValueCollapsed, QLatin1String("XLP003"),
          QLatin1String("tokenized-value-collapsed"),
          QLatin1String("Qt 6 trims and collapses the spaces of a value the DTD declares "
                        "tokenized"),
          QLatin1String("write the value trimmed, its tokens one space apart, to read the "
                        "same on both") },
        { PortRule::RefusedByOneQt, QLatin1String("XLP004"), QLatin1String("refused-by-one-qt"),
          QLatin1String("One Qt refuses the document, the other reads it"),
          QLatin1String("the refusing Qt's error says what it does not take") },
        { PortRule::OtherDifference, QLatin1String("XLP900"), QLatin1String("other-difference"),
          QLatin1String("The values differ for none of the known causes"),
          QLatin1String("compare the two values") },
} };

} // namespace

const PortRuleInfo &portRuleInfo(PortRule rule)
{
    return rules[size_t(rule)];
}

QVector<PortRuleInfo> allPortRules()
{
    return QVector<PortRuleInfo>(rules.begin(), rules.end());
}
