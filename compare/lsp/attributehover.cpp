#include "lsp/attributehover.h"

#include "comparison/documentcomparison.h"
#include "lsp/editortextbytes.h"
#include "lsp/hovermarkdown.h"
#include "lsp/lspjson.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <algorithm>

namespace XmlLineBreaks {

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
                               const QString &attributeName, bool &failed)
{
    DocumentComparison comparison;
    comparison.displayName = query.displayName;
    // Readable by this user only (QTemporaryFile's default), and gone when read.
    QTemporaryFile file(query.temporaryFolder + QStringLiteral("/hover-XXXXXX.xml"));
    const EditorTextBytes bytes = editorTextBytes(query.document.text());
    failed = !file.open() || file.write(bytes.bytes) != bytes.bytes.size() || !file.flush();
    if (failed) {
        // Every column says so, as for a file the command cannot open.
        const QString reason = QStringLiteral("cannot write the text to a temporary file: %1")
                                       .arg(file.errorString());
        comparison.ends.fill(ReadingEnd::failedWith(ReadingFailure::OpenFailed, reason));
        return comparison;
    }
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
                       const std::function<DocumentComparison(bool &failed)> &compare)
{
    QMutexLocker locker(&m_mutex);
    for (auto kept = m_comparisons.begin(); kept != m_comparisons.end(); ++kept) {
        if (kept->elementName == elementName && kept->attributeName == attributeName) {
            std::rotate(m_comparisons.begin(), kept, kept + 1);
            return m_comparisons.front().comparison;
        }
    }
    bool failed = false;
    auto made = std::make_shared<const DocumentComparison>(compare(failed));
    if (failed)
        return made;
    m_comparisons.insert(m_comparisons.begin(), { elementName, attributeName, made });
    if (m_comparisons.size() > keptComparisons)
        m_comparisons.pop_back();
    return made;
}

QJsonValue attributeHover(const HoverQuery &query)
{
    const QString &text = query.document.text();
    const qint64 offset = query.document.offsetAt(query.position, query.encoding);
    const AttributeAtOffset attribute = attributeAt(query.cache->startTags(text), text, offset);
    if (!attribute.found)
        return QJsonValue(QJsonValue::Null);
    const std::shared_ptr<const DocumentComparison> comparison = query.cache->comparison(
            attribute.elementName, attribute.attributeName, [&](bool &failed) {
                return compareText(query, attribute.elementName, attribute.attributeName, failed);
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

} // namespace XmlLineBreaks
