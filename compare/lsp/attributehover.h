#ifndef ATTRIBUTEHOVER_H
#define ATTRIBUTEHOVER_H

#include "lsp/starttags.h"
#include "lsp/textdocument.h"

#include <QJsonValue>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace XmlLineBreaks {

struct DocumentComparison;

// What the hovers of one version of a document have read: its start tags, and the comparisons
// of the last element and attribute names asked for. Shared by the hovers' threads; a new
// version gets a new one.
class HoverCache
{
public:
    // The comparisons kept, the most recent first: each holds a value per element of its name.
    static constexpr size_t keptComparisons = 4;

    const StartTagIndex &startTags(const QString &text);
    // The comparison of those names, made by compare() unless it is kept; one that compare()
    // says failed is not kept.
    std::shared_ptr<const DocumentComparison>
    comparison(const QString &elementName, const QString &attributeName,
               const std::function<DocumentComparison(bool &failed)> &compare);

private:
    struct Kept
    {
        QString elementName;
        QString attributeName;
        std::shared_ptr<const DocumentComparison> comparison;
    };

    QMutex m_mutex;
    std::optional<StartTagIndex> m_startTags;
    std::vector<Kept> m_comparisons;
};

struct HoverQuery
{
    TextDocument document; // the version hovered
    TextPosition position;
    PositionEncoding encoding = PositionEncoding::Utf16;
    QString displayName; // the document's name in the readings' messages
    QString temporaryFolder; // private to the server: the text is written there to be read
    std::shared_ptr<HoverCache> cache;
};

// The hover of the attribute at the position: the protocol's Hover, or null where no attribute
// is there. The five readings read the text from a private temporary file, as they read any
// file, with a selection of that element and attribute.
QJsonValue attributeHover(const HoverQuery &query);

} // namespace XmlLineBreaks

#endif // ATTRIBUTEHOVER_H
