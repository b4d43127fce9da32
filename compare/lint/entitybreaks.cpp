#include "lint/entitybreaks.h"

#include "text/closeoutsideliterals.h"

namespace XmlLineBreaks {

namespace {

// Deeper than any document needs; a reference loop is not well-formed, and ends here.
constexpr int deepest = 64;

} // namespace

void EntityBreaks::declare(const QString &name, const QString &replacementText)
{
    // The first declaration binds.
    if (m_replacementTexts.contains(name))
        return;
    m_replacementTexts.insert(name, replacementText);
    m_bringsElements = m_bringsElements || replacementText.contains(QLatin1Char('<'));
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

std::shared_ptr<const EntityBreaks::Content> EntityBreaks::contentOf(const QString &name)
{
    const auto known = m_contents.constFind(name);
    if (known != m_contents.constEnd())
        return known.value();
    const auto declared = m_replacementTexts.constFind(name);
    if (declared == m_replacementTexts.constEnd())
        return nullptr;
    auto content = std::make_shared<Content>();
    content->text = declared.value();
    const QString &text = content->text;
    // Past the end of the first end after from; the text's end where there is none (the
    // reader refuses the document then, before any of it is used).
    const auto skipTo = [&text](int from, QLatin1String end) {
        const int at = text.indexOf(end, from);
        return at < 0 ? text.size() : at + end.size();
    };
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            const int end = text.indexOf(QLatin1Char(';'), i + 1);
            if (end < 0)
                break;
            // A character reference brings no element; an entity's may.
            if (end > i + 1 && text.at(i + 1) != QLatin1Char('#'))
                content->items.push_back({ i + 1, end, true });
            i = end + 1;
            continue;
        }
        if (c != QLatin1Char('<')) {
            ++i;
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(QLatin1String("<!--"))) {
            i = skipTo(i + 4, QLatin1String("-->"));
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            i = skipTo(i + 9, QLatin1String("]]>"));
        } else if (rest.startsWith(QLatin1String("<?"))) {
            i = skipTo(i + 2, QLatin1String("?>"));
        } else if (rest.startsWith(QLatin1String("</"))) {
            i = skipTo(i + 2, QLatin1String(">"));
        } else {
            // A start tag, to its '>' outside the quotes of its values.
            const int end = int(closeOutsideLiterals(text, i + 1));
            if (end >= text.size())
                break;
            content->items.push_back({ i, end + 1, false });
            i = end + 1;
        }
    }
    m_contents.insert(name, content);
    return content;
}

void BroughtTags::start(const QString &name)
{
    m_levels.clear();
    m_passed = -1;
    if (std::shared_ptr<const EntityBreaks::Content> content = m_entities.contentOf(name))
        m_levels.push_back({ std::move(content), 0 });
}

QStringView BroughtTags::tagAt(int ordinal)
{
    while (!m_levels.empty()) {
        Level &level = m_levels.back();
        if (level.next >= level.content->items.size()) {
            m_levels.pop_back();
            continue;
        }
        const EntityBreaks::ContentItem &item = level.content->items.at(level.next++);
        const QStringView text =
                QStringView(level.content->text).mid(item.from, item.to - item.from);
        if (item.reference) {
            // A reference loop is not well-formed: the depth ends it.
            if (int(m_levels.size()) <= deepest) {
                if (std::shared_ptr<const EntityBreaks::Content> inner =
                            m_entities.contentOf(text.toString()))
                    m_levels.push_back({ std::move(inner), 0 });
            }
            continue;
        }
        if (++m_passed == ordinal)
            return text;
        if (m_passed > ordinal)
            break;
    }
    return QStringView();
}

} // namespace XmlLineBreaks
