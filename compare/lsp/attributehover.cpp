#include "attributehover.h"

#include "editortextbytes.h"
#include "documentcomparison.h"
#include "hovermarkdown.h"
#include "lspjson.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QTemporaryFile>

namespace {

// The names the readings choose the element by: the stream readings compare its local name,
// the simple reader and the DOM its qualified name.
QStringList elementNamesFor(const QString &qualifiedName)
{
    QStringList names { qualifiedName };
    const int colon = qualifiedName.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        names.append(qualifiedName.mid(colon + 1));
    return names;
}

DocumentComparison compareText(const HoverQuery &query, const QString &elementName,
                               const QString &attributeName)
{
    DocumentComparison comparison;
    comparison.displayName = query.displayName;
    // Readable by this user only (QTemporaryFile's default), and gone when read.
    QTemporaryFile file(query.temporaryFolder + QStringLiteral("/hover-XXXXXX.xml"));
    const EditorTextBytes bytes = editorTextBytes(query.document.text());
    if (!file.open() || file.write(bytes.bytes) != bytes.bytes.size() || !file.flush())
        return comparison;
    ReadingSelection selection;
    selection.elementNames = elementNamesFor(elementName);
    selection.attributeNames = QStringList { attributeName };
    return compareDocument(file.fileName(), query.displayName, selection);
}

} // namespace

const StartTagIndex &HoverCache::startTags(const QString &text)
{
    QMutexLocker locker(&m_mutex);
    if (!m_startTags)
        m_startTags = indexStartTags(text);
    return *m_startTags;
}

std::shared_ptr<const DocumentComparison>
HoverCache::comparison(const QString &elementName, const QString &attributeName,
                       const std::function<DocumentComparison()> &compare)
{
    QMutexLocker locker(&m_mutex);
    std::shared_ptr<const DocumentComparison> &held = m_comparisons[{ elementName, attributeName }];
    if (!held)
        held = std::make_shared<const DocumentComparison>(compare());
    return held;
}

QJsonValue attributeHover(const HoverQuery &query)
{
    const QString &text = query.document.text();
    const qint64 offset = query.document.offsetAt(query.position, query.encoding);
    const AttributeAtOffset attribute = attributeAt(query.cache->startTags(text), text, offset);
    if (!attribute.found)
        return QJsonValue(QJsonValue::Null);
    const std::shared_ptr<const DocumentComparison> comparison =
            query.cache->comparison(attribute.elementName, attribute.attributeName, [&] {
                return compareText(query, attribute.elementName, attribute.attributeName);
            });
    const TextRange range { query.document.positionAt(attribute.start, query.encoding),
                            query.document.positionAt(attribute.end, query.encoding) };
    return QJsonObject {
        { QStringLiteral("contents"),
          QJsonObject { { QStringLiteral("kind"), QStringLiteral("markdown") },
                        { QStringLiteral("value"),
                          hoverMarkdown(*comparison, attribute.elementIndex, attribute.elementName,
                                        attribute.attributeName) } } },
        { QStringLiteral("range"), rangeJson(range) }
    };
}
