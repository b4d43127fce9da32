#ifndef PORTRULES_H
#define PORTRULES_H

#include <QLatin1String>
#include <QVector>

// Why a reader's result differs between the Qt 5 and the Qt 6 build. Each cause has a stable
// code, as the check's rules do; a new one is added before OtherDifference's row, with a code
// of its own, and keeps it for good.
enum class PortRule {
    LiteralBreakNormalised, // XLP001
    DtdDefaultAdded, // XLP002
    TokenizedValueCollapsed, // XLP003
    RefusedByOneQt, // XLP004
    OtherDifference, // XLP900: none of the known causes explains it
};

struct PortRuleInfo
{
    PortRule rule;
    QLatin1String code; // "XLP001"
    QLatin1String name; // "literal-break-normalised"
    QLatin1String shortDescription; // one sentence, for rule lists and the table's key
    QLatin1String help; // what it means for the port
};

const PortRuleInfo &portRuleInfo(PortRule rule);
// Every cause, in the order of their codes.
QVector<PortRuleInfo> allPortRules();

#endif // PORTRULES_H
