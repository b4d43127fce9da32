/*
 * Answers questions about the document's own text by scanning it again, apart from either build's
 * readings. The two lookups share one cached copy of the file's bytes, and each fills its own
 * table on its first call. Both tables are keyed by element index and attribute name, so the
 * indexes must count start tags as the readings do.
 */
#include "port/portevidence.h"

#include "lint/breakfinder.h"

#include <QFile>
#include <QXmlStreamReader>

namespace XmlLineBreaks {

PortEvidence::PortEvidence(const QString &path, const ReadingSelection &selection,
                           const RuleSet &rules)
    : m_path(path), m_selection(selection), m_rules(rules)
{
}

const QByteArray &PortEvidence::bytes()
{
    // A file that cannot be opened is cached as empty bytes, so it is not tried again and the
    // lookups work on an empty document.
    if (!m_bytes) {
        QFile file(m_path);
        m_bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return *m_bytes;
}

std::optional<PortEvidence::Place> PortEvidence::literalBreak(qint64 elementIndex,
                                                              const QString &attributeName)
{
    if (!m_breaks) {
        QHash<AttributeKey, Place> breaks;
        findLiteralBreaks(bytes(), m_selection, BreakFinderOptions(), [&](const Diagnostic &found) {
            // What the value's normalisation reads as a space, and no other finding.
            if (ruleInfo(found.rule).evidence != Evidence::ReadAsSpace)
                return;
            const AttributeKey key(found.elementIndex, found.attributeName);
            auto known = breaks.find(key);
            if (known == breaks.end())
                known = breaks.insert(key, { found.lineNumber, found.columnNumber, true });
            // The place stays that of the first break, but the flag covers them all: one break
            // without a safe fix, or of a rule that is not in the set, makes the whole attribute
            // not fixable.
            known->fixable = known->fixable && found.hasSafeFix() && m_rules.contains(found.rule);
        });
        m_breaks = std::move(breaks);
    }
    const auto found = m_breaks->constFind(AttributeKey(elementIndex, attributeName));
    if (found == m_breaks->constEnd())
        return std::nullopt;
    return *found;
}

bool PortEvidence::isDefaulted(qint64 elementIndex, const QString &attributeName)
{
    if (!m_defaulted) {
        QSet<AttributeKey> defaulted;
        QXmlStreamReader reader(bytes());
        // Raised before use, so the first start tag has index 0.
        qint64 index = -1;
        // The reader is also at its end after a parse error, so defaults found before the error
        // are kept.
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            ++index;
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.isDefault())
                    defaulted.insert(AttributeKey(index, attribute.qualifiedName().toString()));
            }
        }
        m_defaulted = std::move(defaulted);
    }
    return m_defaulted->contains(AttributeKey(elementIndex, attributeName));
}

} // namespace XmlLineBreaks
