#ifndef ENTITYBREAKS_H
#define ENTITYBREAKS_H

#include "lint/diagnostic.h"

#include <QHash>
#include <QString>

#include <optional>

namespace XmlLineBreaks {

// The document's internal general entities whose replacement text, used in an attribute value,
// brings a literal line break or tab into it (the characters of a rule that reads them as a
// space, lint/rules.h): attribute-value normalisation makes a space of it as of one written in
// the value itself. A character reference in the entity's literal is
// already a literal character in its replacement text (&#10; there reads as a space too);
// another entity's reference is followed.
class EntityBreaks
{
public:
    // Each entity's replacement text, as the stream reader gives it, by name.
    void declare(const QString &name, const QString &replacementText);
    bool isEmpty() const { return m_replacementTexts.isEmpty(); }

    // The first break that a reference to name brings, as the rule of the same break written
    // literally; none when it brings none, or the entity is not declared in the document.
    std::optional<Rule> breakOf(const QString &name);

private:
    std::optional<Rule> search(const QString &name, int depth);

    QHash<QString, QString> m_replacementTexts;
    QHash<QString, std::optional<Rule>> m_known;
};

} // namespace XmlLineBreaks

#endif // ENTITYBREAKS_H
