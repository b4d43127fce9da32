#include "lint/entitybreaks.h"

namespace XmlLineBreaks {

namespace {

// Deeper than any document needs; a reference loop is not well-formed, and ends here.
constexpr int deepest = 64;

} // namespace

void EntityBreaks::declare(const QString &name, const QString &replacementText)
{
    // The first declaration binds.
    if (!m_replacementTexts.contains(name))
        m_replacementTexts.insert(name, replacementText);
}

std::optional<Rule> EntityBreaks::breakOf(const QString &name)
{
    const auto known = m_known.constFind(name);
    if (known != m_known.constEnd())
        return known.value();
    const std::optional<Rule> found = search(name, 0);
    m_known.insert(name, found);
    return found;
}

std::optional<Rule> EntityBreaks::search(const QString &name, int depth)
{
    const auto declared = m_replacementTexts.constFind(name);
    if (declared == m_replacementTexts.constEnd() || depth > deepest)
        return std::nullopt;
    const QString &text = declared.value();
    const auto unitAt = [&text](qint64 at) { return text.at(int(at)).unicode(); };
    for (int i = 0; i < text.size(); ++i) {
        // The characters of a rule that the value's normalisation reads as a space.
        const size_t row = characterRuleAt(unitAt, i, text.size());
        if (row < ruleCount && ruleTable[row].evidence == Evidence::ReadAsSpace)
            return ruleTable[row].rule;
        if (text.at(i) != QLatin1Char('&'))
            continue;
        const int end = text.indexOf(QLatin1Char(';'), i + 1);
        if (end < 0)
            return std::nullopt;
        // A character reference here reads as its character, kept; an entity's is followed.
        if (text.at(i + 1) != QLatin1Char('#')) {
            if (const std::optional<Rule> inner = search(text.mid(i + 1, end - i - 1), depth + 1))
                return inner;
        }
        i = end;
    }
    return std::nullopt;
}

} // namespace XmlLineBreaks
