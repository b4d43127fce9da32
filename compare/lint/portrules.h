#ifndef PORTRULES_H
#define PORTRULES_H

#include "lint/diagnostic.h"

#include <QLatin1String>
#include <QString>
#include <QVector>

#include <cstddef>

namespace XmlLineBreaks {

// Why a reader's result differs between the Qt 5 and the Qt 6 build, for the port report. Each
// cause has a stable code, as the check's rules do, and every mode knows the codes of both
// (--select, --ignore, the configuration file); a new one is added before OtherDifference, with
// its row in the table (portrules.cpp), and keeps its code for good.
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

// How many there are: OtherDifference is the last.
inline constexpr size_t portRuleCount = size_t(PortRule::OtherDifference) + 1;

const PortRuleInfo &portRuleInfo(PortRule rule);
// Every cause, in the order of their codes.
QVector<PortRuleInfo> allPortRules();
// The cause of that code or name ("XLP001", "xlp001", "literal-break-normalised"), or null.
const PortRuleInfo *findPortRule(const QString &codeOrName);

} // namespace XmlLineBreaks

#endif // PORTRULES_H
