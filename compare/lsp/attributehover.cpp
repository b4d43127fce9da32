#include "lsp/attributehover.h"

#include "comparison/documentcomparison.h"
#include "comparison/documentscan.h"
#include "lsp/editortextbytes.h"
#include "lsp/hovermarkdown.h"
#include "lsp/lspjson.h"

#include <QJsonObject>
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
    // A document that the comparison refuses is not written out for it.
    const QString refusal = comparisonRefusal(bytes.bytes);
    if (!refusal.isEmpty()) {
        comparison.ends.fill(ReadingEnd::failedWith(ReadingFailure::LeftOut, refusal));
        return comparison;
    }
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

// Indexed under the lock: every hover needs the index first, so the others would wait anyway.
const StartTagIndex &HoverCache::startTags(const QString &text)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_startTags)
        m_startTags = indexStartTags(text);
    return *m_startTags;
}

std::shared_ptr<const DocumentComparison>
HoverCache::comparison(const QString &elementName, const QString &attributeName,
                       const std::function<DocumentComparison(bool &failed)> &compare)
{
    std::promise<std::shared_ptr<const DocumentComparison>> promise;
    quint64 serial = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto kept = m_comparisons.begin(); kept != m_comparisons.end(); ++kept) {
            if (kept->elementName == elementName && kept->attributeName == attributeName) {
                std::rotate(m_comparisons.begin(), kept, kept + 1);
                const SharedComparison found = m_comparisons.front().comparison;
                lock.unlock();
                return found.get();
            }
        }
        serial = ++m_nextSerial;
        m_comparisons.insert(m_comparisons.begin(),
                             { serial, elementName, attributeName, promise.get_future().share() });
        if (m_comparisons.size() > keptComparisons)
            m_comparisons.pop_back();
    }
    bool failed = false;
    std::shared_ptr<const DocumentComparison> made;
    try {
        made = std::make_shared<const DocumentComparison>(compare(failed));
    } catch (...) {
        // The hovers waiting for it end as this one does, and the next one tries again.
        forget(serial);
        promise.set_exception(std::current_exception());
        throw;
    }
    if (failed)
        forget(serial);
    promise.set_value(made);
    return made;
}

void HoverCache::forget(quint64 serial)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_comparisons.erase(
            std::remove_if(m_comparisons.begin(), m_comparisons.end(),
                           [serial](const Kept &kept) { return kept.serial == serial; }),
            m_comparisons.end());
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
