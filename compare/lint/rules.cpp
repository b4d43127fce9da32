/*
 * Copies ruleTable into a QVector, keeping the order of its rows.
 */
#include "lint/rules.h"

#include <iterator>

namespace XmlLineBreaks {

QVector<RuleInfo> allRules()
{
    return QVector<RuleInfo>(std::begin(ruleTable), std::end(ruleTable));
}

} // namespace XmlLineBreaks
