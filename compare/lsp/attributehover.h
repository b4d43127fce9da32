#ifndef ATTRIBUTEHOVER_H
#define ATTRIBUTEHOVER_H

#include "lsp/starttags.h"
#include "lsp/textdocument.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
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
    // The comparisons kept, the most recent first, those still being made among them: each holds
    // a value per element of its name. One pushed out while it is made lives on only for the
    // hovers that wait for it, so the memory is bounded by this and by the hovers' threads.
    static constexpr size_t keptComparisons = 4;

    const StartTagIndex &startTags(const QString &text);
    // The comparison of those names: made by compare() on this thread unless it is kept, or
    // being made on another, which it then waits for. It is made outside the lock, so that
    // hovers of other names read the document meanwhile. One that compare() says failed is
    // not kept (its waiters get it too).
    std::shared_ptr<const DocumentComparison>
    comparison(const QString &elementName, const QString &attributeName,
               const std::function<DocumentComparison(bool &failed)> &compare);

private:
    using SharedComparison = std::shared_future<std::shared_ptr<const DocumentComparison>>;
    struct Kept
    {
        quint64 serial = 0; // tells one making of these names from a later one
        QString elementName;
        QString attributeName;
        SharedComparison comparison;
    };

    void forget(quint64 serial);

    std::mutex m_mutex;
    std::optional<StartTagIndex> m_startTags;
    std::vector<Kept> m_comparisons;
    quint64 m_nextSerial = 0;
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
