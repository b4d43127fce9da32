#ifndef PORTEVIDENCE_H
#define PORTEVIDENCE_H

#include "lint/ruleset.h"
#include "src/readingsink.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace XmlLineBreaks {

// What the document itself says about a difference between the builds: where an attribute's
// literal line breaks are, and which attributes its DTD's defaults add. Each is read from the
// file once, when first asked, and only for a file with such a difference.
class PortEvidence
{
public:
    struct Place
    {
        qint64 lineNumber = 0;
        qint64 columnNumber = 0;
        // --fix, with the rules, writes the attribute's breaks (none from an entity) as
        // references
        bool fixable = false;
    };

    // rules: the document's, with which --fix would fix it.
    PortEvidence(const QString &path, const ReadingSelection &selection,
                 const RuleSet &rules = RuleSet::defaults());

    // The first literal line break or tab that the check finds in the value of the attribute of
    // that qualified name (in the start tag, or brought by an entity it refers to): a finding
    // of a rule whose evidence is Evidence::ReadAsSpace. None for a start tag from an entity's
    // text, or an attribute of a tokenized type.
    std::optional<Place> literalBreak(qint64 elementIndex, const QString &attributeName);
    // Whether the stream reader gives the element that attribute from a default in the DTD.
    bool isDefaulted(qint64 elementIndex, const QString &attributeName);

private:
    using AttributeKey = QPair<qint64, QString>;

    const QByteArray &bytes();

    QString m_path;
    ReadingSelection m_selection;
    RuleSet m_rules;
    std::optional<QByteArray> m_bytes;
    std::optional<QHash<AttributeKey, Place>> m_breaks; // the first of each attribute
    std::optional<QSet<AttributeKey>> m_defaulted;
};

} // namespace XmlLineBreaks

#endif // PORTEVIDENCE_H
