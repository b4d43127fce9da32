/*
 * Builds and combines sets of rules by setting, copying and clearing bits in two bitsets, one for
 * each family. namedRules() turns the user's words into a set, chosen() completes such a set with
 * defaults family by family, and codes() turns a set back into text. names() and only() keep the
 * families apart, so a choice in one leaves the other alone.
 */
#include "lint/ruleset.h"

namespace XmlLineBreaks {

RuleSet RuleSet::defaults()
{
    RuleSet rules;
    for (const RuleInfo &info : ruleTable) {
        if (info.enabledByDefault)
            rules.insert(info.rule);
    }
    rules.m_portRules.set();
    return rules;
}

RuleSet RuleSet::every()
{
    RuleSet rules;
    rules.m_rows.set();
    rules.m_portRules.set();
    return rules;
}

RuleSet RuleSet::chosen(const std::optional<RuleSet> &selected, const RuleSet &ignored)
{
    RuleSet rules;
    for (const RuleFamily family : ruleFamilies) {
        rules.unite(selected && selected->names(family) ? selected->only(family)
                                                        : defaults().only(family));
    }
    // The ignored rules go last, so a rule both selected and ignored is left out, and so is an
    // ignored default.
    rules.subtract(ignored);
    return rules;
}

bool RuleSet::names(RuleFamily family) const
{
    return family == RuleFamily::Check ? m_rows.any() : m_portRules.any();
}

RuleSet RuleSet::only(RuleFamily family) const
{
    RuleSet rules;
    if (family == RuleFamily::Check)
        rules.m_rows = m_rows;
    else
        rules.m_portRules = m_portRules;
    return rules;
}

RuleSet RuleSet::without(RuleFamily family) const
{
    RuleSet rules = *this;
    rules.subtract(only(family));
    return rules;
}

QStringList RuleSet::codes() const
{
    QStringList codes;
    for (size_t row = 0; row < ruleCount; ++row) {
        if (m_rows.test(row))
            codes.append(ruleTable[row].code);
    }
    for (const PortRuleInfo &info : allPortRules()) {
        if (contains(info.rule))
            codes.append(info.code);
    }
    return codes;
}

NamedRules namedRules(const QStringList &names)
{
    NamedRules named;
    for (const QString &name : names) {
        if (const RuleInfo *info = findRule(name.trimmed())) {
            named.rules.insert(info->rule);
        } else if (const PortRuleInfo *port = findPortRule(name.trimmed())) {
            named.rules.insert(port->rule);
        } else {
            // Stops at the first unknown name, kept untrimmed as it was given; the rules before it
            // stay in the set.
            named.unknown = name;
            return named;
        }
    }
    return named;
}

} // namespace XmlLineBreaks
