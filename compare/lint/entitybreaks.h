#ifndef ENTITYBREAKS_H
#define ENTITYBREAKS_H

#include "lint/diagnostic.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace XmlLineBreaks {

// The document's internal general entities whose replacement text, used in an attribute value,
// brings a literal line break or tab into it (the characters of a rule that reads them as a
// space, lint/rules.h): attribute-value normalisation makes a space of it as of one written in
// the value itself. A character reference in the entity's literal is
// already a literal character in its replacement text (&#10; there reads as a space too);
// another entity's reference is followed.
//
// An entity referred to in content may bring elements too: their start tags stand in its
// replacement text, not in the file, and BroughtTags finds them there.
class EntityBreaks
{
public:
    // Each entity's replacement text, as the stream reader gives it, by name.
    void declare(const QString &name, const QString &replacementText);
    bool isEmpty() const { return m_replacementTexts.isEmpty(); }
    // Whether a replacement text holds markup, so that a reference in content may bring
    // elements.
    bool bringsElements() const { return m_bringsElements; }

    // The first break that a reference to name brings, as the rule of the same break written
    // literally; none when it brings none, or the entity is not declared in the document.
    std::optional<Rule> breakOf(const QString &name);

    // An entity's replacement text read as content, as far as the start tags it brings: each
    // start tag, and each reference to an entity, in the order of the text.
    struct ContentItem
    {
        int from; // a start tag from its '<' to past its '>', or a reference's name
        int to;
        bool reference;
    };
    struct Content
    {
        QString text;
        std::vector<ContentItem> items;
    };
    // Null where the entity is not declared in the document (an external one, say).
    std::shared_ptr<const Content> contentOf(const QString &name);

private:
    std::optional<Rule> search(const QString &name, int depth);

    QHash<QString, QString> m_replacementTexts;
    QHash<QString, std::optional<Rule>> m_known;
    QHash<QString, std::shared_ptr<const Content>> m_contents; // read at their first use
    bool m_bringsElements = false;
};

// The start tags of the elements that one reference in content brings, in the order in which
// the stream reader passes the elements: those of the entity's text, and in their places those
// of the entities it refers to in turn. Each entity's text is read once for all its references;
// going through one reference's tags costs what its replacement text is long, expanded.
class BroughtTags
{
public:
    explicit BroughtTags(EntityBreaks &entities) : m_entities(entities) { }

    // Starts on the elements of a reference to name.
    void start(const QString &name);
    // The start tag of the reference's element at ordinal (from 0), as the replacement text
    // writes it; empty where there is none. The ordinals asked for go up.
    QStringView tagAt(int ordinal);

private:
    struct Level
    {
        std::shared_ptr<const EntityBreaks::Content> content;
        size_t next = 0;
    };

    EntityBreaks &m_entities;
    std::vector<Level> m_levels;
    int m_passed = -1; // the ordinal of the last tag gone past
};

} // namespace XmlLineBreaks

#endif // ENTITYBREAKS_H
