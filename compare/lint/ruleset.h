#ifndef RULESET_H
#define RULESET_H

#include "lint/portrules.h"
#include "lint/rulepages.h"
#include "lint/rules.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <bitset>
#include <optional>

namespace XmlLineBreaks {

// The two families of codes that every mode knows: the check's rules (XLB, lint/rules.h), which
// --check, --fix and --lsp report, and the port report's causes (XLP, lint/portrules.h), which
// --port reports. A choice of rules names codes of either; each family takes its own.
enum class RuleFamily { Check, Port };
inline constexpr RuleFamily ruleFamilies[] = { RuleFamily::Check, RuleFamily::Port };

// Which rules are reported, of both families: the check's by row of ruleTable, the port
// report's by PortRule. The parse error is always reported: a document that does not parse is
// not checked at all.
class RuleSet
{
public:
    RuleSet() = default;

    // The rules reported unless the user says otherwise: the rows' enabledByDefault, and every
    // cause of the port report.
    static RuleSet defaults();
    static RuleSet every();
    // A choice of rules: for each family, the rules of it that selected names, or its defaults
    // where selected names none of it (or is not given), less those ignored. So a selection of
    // XLB001 leaves the port report's causes as they are.
    static RuleSet chosen(const std::optional<RuleSet> &selected, const RuleSet &ignored);

    bool contains(Rule rule) const { return m_rows.test(ruleRow(rule)); }
    bool contains(PortRule rule) const { return m_portRules.test(size_t(rule)); }
    bool containsRow(size_t row) const { return m_rows.test(row); }
    bool isEmpty() const { return m_rows.none() && m_portRules.none(); }
    // Whether it holds a rule of the family.
    bool names(RuleFamily family) const;
    // The same set with the rules of the family only, or without them.
    RuleSet only(RuleFamily family) const;
    RuleSet without(RuleFamily family) const;
    void insert(Rule rule) { m_rows.set(ruleRow(rule)); }
    void insert(PortRule rule) { m_portRules.set(size_t(rule)); }
    void remove(Rule rule) { m_rows.reset(ruleRow(rule)); }
    void unite(const RuleSet &other)
    {
        m_rows |= other.m_rows;
        m_portRules |= other.m_portRules;
    }
    void subtract(const RuleSet &other)
    {
        m_rows &= ~other.m_rows;
        m_portRules &= ~other.m_portRules;
    }
    bool operator==(const RuleSet &other) const
    {
        return m_rows == other.m_rows && m_portRules == other.m_portRules;
    }
    bool operator!=(const RuleSet &other) const { return !(*this == other); }

    // Their codes, the check's in the table's order, then the port report's.
    QStringList codes() const;

private:
    std::bitset<ruleCount> m_rows;
    std::bitset<portRuleCount> m_portRules;
};

// The rules named in a list of codes or names of either family, or the first name that is no
// rule's.
struct NamedRules
{
    RuleSet rules;
    QString unknown; // the first name that names no rule; empty when all do
};
NamedRules namedRules(const QStringList &names);

} // namespace XmlLineBreaks

#endif // RULESET_H
