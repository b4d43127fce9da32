#ifndef PORTRULES_H
#define PORTRULES_H

#include "lint/diagnostic.h"

#include <QLatin1String>
#include <QVector>

namespace XmlLineBreaks {

// Why a reader's result differs between the Qt 5 and the Qt 6 build. Each cause has a stable
// code, as the check's rules do; a new one is added before OtherDifference, with its row in the
// table (portrules.cpp), and keeps its code for good.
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
    Severity severity; // a note: the port report informs, it finds no fault in the document
    QLatin1String cause; // what differs, as a note and the table's key say it
    QLatin1String advice; // what to do about it; empty where nothing can be said
};

const PortRuleInfo &portRuleInfo(PortRule rule);
// Every cause, in the order of their codes.
QVector<PortRuleInfo> allPortRules();

} // namespace XmlLineBreaks

#endif // PORTRULES_H
