/*
 * Keeps a constant table of causes and serves it by enum value, by code or name, or as a whole
 * copy. Both lookups scan the rows from the first and hand back the table's own row, which lives
 * as long as the program, so the caller owns nothing. The table's order is the order in which the
 * copy lists the causes.
 */
#include "lint/portrules.h"

#include <iterator>

namespace XmlLineBreaks {

namespace {

// Every cause's code, name and words: the one place they are written.
const PortRuleInfo rules[] = {
    { PortRule::LiteralBreakNormalised, QLatin1String("XLP001"),
      QLatin1String("literal-break-normalised"), Severity::Note,
      QLatin1String("Qt 6 reads a literal line break or tab in the value as a space"),
      QLatin1String("--fix writes it as a character reference, which both read the same") },
    { PortRule::DtdDefaultAdded, QLatin1String("XLP002"), QLatin1String("dtd-default-added"),
      Severity::Note, QLatin1String("Qt 6 adds the attribute's default, which the DTD declares"),
      QLatin1String("write the attribute in the element to read the same on both") },
    { PortRule::TokenizedValueCollapsed, QLatin1String("XLP003"),
      QLatin1String("tokenized-value-collapsed"), Severity::Note,
      QLatin1String("Qt 6 trims and collapses the spaces of a value the DTD declares tokenized"),
      QLatin1String("write the value trimmed, its tokens one space apart, to read the same on "
                    "both") },
    { PortRule::RefusedByOneQt, QLatin1String("XLP004"), QLatin1String("refused-by-one-qt"),
      Severity::Note, QLatin1String("one Qt refuses the document, the other reads it"),
      QLatin1String("") },
    { PortRule::OtherDifference, QLatin1String("XLP900"), QLatin1String("other-difference"),
      Severity::Note, QLatin1String("the builds differ for none of the known causes"),
      QLatin1String("") },
};

// OtherDifference has the value 4, so portRuleCount is 5 and a missing or extra row stops the
// build.
static_assert(std::size(rules) == portRuleCount, "every PortRule has its row, in its order");

} // namespace

const PortRuleInfo &portRuleInfo(PortRule rule)
{
    for (const PortRuleInfo &info : rules) {
        if (info.rule == rule)
            return info;
    }
    Q_UNREACHABLE();
    return rules[0];
}

const PortRuleInfo *findPortRule(const QString &codeOrName)
{
    for (const PortRuleInfo &info : rules) {
        // A code matches in either case, a name only as spelt: "xlp002" finds the second row,
        // "DTD-default-added" none.
        if (codeOrName.compare(info.code, Qt::CaseInsensitive) == 0 || codeOrName == info.name)
            return &info;
    }
    return nullptr;
}

QVector<PortRuleInfo> allPortRules()
{
    // The rows are copied, but their QLatin1String fields still point at the string literals.
    return QVector<PortRuleInfo>(std::begin(rules), std::end(rules));
}

} // namespace XmlLineBreaks
