#ifndef ATTRIBUTEHOVER_H
#define ATTRIBUTEHOVER_H

#include "lsp/textdocument.h"

#include <QJsonValue>
#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace XmlLineBreaks {

struct DocumentComparison;

// What the hovers of one version of a document have read: the comparisons of the last
// elements (by any key that tells them apart) and attribute names asked for. Shared by the hovers'
// threads; a new version gets a new one.
class HoverCache
{
public:
    // The comparisons kept, the most recent first, those still being made among them: each holds
    // a value per element of its name. One pushed out while it is made lives on only for the
    // hovers that wait for it, so the memory is bounded by this and by the hovers' threads.
    static constexpr size_t keptComparisons = 4;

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
    std::vector<Kept> m_comparisons;
    quint64 m_nextSerial = 0;
};

// What the check of the hovered version says of the whole document, which the hover does not
// read: whether it parses, and where it does not.
struct DocumentParse
{
    enum State { NotKnownYet, Parses, Fails };
    State state = NotKnownYet;
    qint64 offset = 0; // where it fails, in the text
    qint64 line = 0; // from 1
    QString message;
};

struct HoverQuery
{
    TextDocument document; // the version hovered
    TextPosition position;
    PositionEncoding encoding = PositionEncoding::Utf16;
    QString displayName; // the document's name in the readings' messages
    QString temporaryFolder; // private to the server: the text is written there to be read
    std::shared_ptr<HoverCache> cache;
    DocumentParse parse;
    // Set when the answer is no longer wanted (cancelled, or the document changed): the hover
    // stops at its next look.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

// The hover of the attribute at the position: the protocol's Hover, or null where no attribute
// is there (or the hover was cancelled). The five readings read the attribute's excerpt (see
// hoverExcerpt()) from a private temporary file, as they read any file, with a selection of
// that element and attribute; where a parse error of the whole document decides what they
// read, the hover says so.
QJsonValue attributeHover(const HoverQuery &query);

} // namespace XmlLineBreaks

#endif // ATTRIBUTEHOVER_H
