#ifndef RULESET_H
#define RULESET_H

#include "lint/rulepages.h"
#include "lint/rules.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <bitset>

namespace XmlLineBreaks {

// Which rules a check reports, by row of ruleTable. The parse error is always reported: a
// document that does not parse is not checked at all.
class RuleSet
{
public:
    RuleSet() = default;

    // The rules checked unless the user says otherwise: the rows' enabledByDefault.
    static RuleSet defaults();
    static RuleSet every();

    bool contains(Rule rule) const { return m_rows.test(ruleRow(rule)); }
    bool containsRow(size_t row) const { return m_rows.test(row); }
    bool isEmpty() const { return m_rows.none(); }
    void insert(Rule rule) { m_rows.set(ruleRow(rule)); }
    void remove(Rule rule) { m_rows.reset(ruleRow(rule)); }
    void unite(const RuleSet &other) { m_rows |= other.m_rows; }
    void subtract(const RuleSet &other) { m_rows &= ~other.m_rows; }
    bool operator==(const RuleSet &other) const { return m_rows == other.m_rows; }
    bool operator!=(const RuleSet &other) const { return m_rows != other.m_rows; }

    // Their codes, in the table's order.
    QStringList codes() const;

private:
    std::bitset<ruleCount> m_rows;
};

// The rules named in a list of codes or names, or the first name that is no rule's.
struct NamedRules
{
    RuleSet rules;
    QString unknown; // the first name that names no rule; empty when all do
};
NamedRules namedRules(const QStringList &names);

} // namespace XmlLineBreaks

#endif // RULESET_H
