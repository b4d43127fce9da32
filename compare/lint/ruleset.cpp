#include "lint/ruleset.h"

namespace XmlLineBreaks {

RuleSet RuleSet::defaults()
{
    RuleSet rules;
    for (const RuleInfo &info : ruleTable) {
        if (info.enabledByDefault)
            rules.insert(info.rule);
    }
    return rules;
}

RuleSet RuleSet::every()
{
    RuleSet rules;
    rules.m_rows.set();
    return rules;
}

QStringList RuleSet::codes() const
{
    QStringList codes;
    for (size_t row = 0; row < ruleCount; ++row) {
        if (m_rows.test(row))
            codes.append(ruleTable[row].code);
    }
    return codes;
}

NamedRules namedRules(const QStringList &names)
{
    NamedRules named;
    for (const QString &name : names) {
        const RuleInfo *info = findRule(name.trimmed());
        if (!info) {
            named.unknown = name;
            return named;
        }
        named.rules.insert(info->rule);
    }
    return named;
}

} // namespace XmlLineBreaks
