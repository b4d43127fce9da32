#ifndef ENTITYEXPANSION_H
#define ENTITYEXPANSION_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

namespace XmlLineBreaks {

// The most characters that the references of a document to its own entities may expand to, all
// of them together, for the comparison to read it. Qt's stream reader refuses a reference past
// 4,096 characters by itself, but its simple reader (reading 4, and Qt 5's DOM) expands any:
// Qt 6's crashes on a text of 2^31 characters, and both hold what they expand.
constexpr qint64 entityExpansionLimit = qint64(1) << 27;

// What the references to a document's internal general entities expand to: each entity's
// replacement text, with the entities it refers to expanded in turn, once for each reference.
// Counted up to just past the limit, so that no count overflows.
class EntityExpansion
{
public:
    // The replacement text as the stream reader gives it (character references already read,
    // entity references kept); the first declaration of a name binds.
    void declare(const QString &name, const QString &replacementText);
    bool isEmpty() const { return m_texts.isEmpty(); }

    // A reference to name in the document's content or an attribute value.
    void reference(const QString &name);
    // What the references in text expand to, the text's own characters aside: an ATTLIST
    // default as it is written, which every element that takes it expands again.
    qint64 expansionOf(const QString &text);
    // That many characters more, as references expand to.
    void add(qint64 characters);
    qint64 characters() const { return m_characters; }
    bool exceeded() const { return m_characters > entityExpansionLimit; }
    // Why the comparison refuses the document, naming the limit.
    QString refusal() const;

    // Every reference in units from first on ("&name;", character references aside).
    template<typename Units>
    void referencesIn(const Units &units, qint64 first)
    {
        // Longer than any declared name: no reference.
        constexpr qint64 longestName = 1024;
        for (qint64 at = first; at < units.size && !exceeded(); ++at) {
            if (units.at(at) != '&' || at + 1 >= units.size || units.at(at + 1) == '#')
                continue;
            qint64 end = at + 1;
            while (end < units.size && end - at <= longestName && units.at(end) != ';'
                   && units.at(end) != '&' && units.at(end) != '<')
                ++end;
            if (end < units.size && units.at(end) == ';')
                reference(units.text(at + 1, end));
            at = end - 1;
        }
    }

private:
    qint64 expanded(const QString &name, int depth);
    // The text's expansion; its own characters counted where withCharacters.
    qint64 textExpansion(const QString &text, int depth, bool withCharacters);

    QHash<QString, QString> m_texts;
    QHash<QString, qint64> m_sizes; // each entity's expansion, once known
    qint64 m_characters = 0;
};

} // namespace XmlLineBreaks

#endif // ENTITYEXPANSION_H
