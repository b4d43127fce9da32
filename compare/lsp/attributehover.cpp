/*
 * Answers a hover by taking an excerpt for the attribute at the position, comparing how the
 * readings see it, and rendering the result as Markdown with a note on whether the whole document
 * parses. attributeHover() drives this and asks the query's HoverCache, which calls back into
 * compareText() when that comparison is neither kept nor being made. Hovers on several threads
 * share the cache; its mutex guards the list and is not held while comparing. A failed write is
 * reported through a bool reference, so that its result reaches the waiting hovers but is not
 * kept.
 */
#include "lsp/attributehover.h"

#include "comparison/documentcomparison.h"
#include "comparison/documentscan.h"
#include "lsp/editortextbytes.h"
#include "lsp/hoverexcerpt.h"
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
    // "a:item" gives "a:item" and "item"; a name without a colon gives itself alone.
    QStringList names { qualifiedName };
    const int colon = qualifiedName.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        names.append(qualifiedName.mid(colon + 1));
    return names;
}

// Sets failed only once the file is tried, so the caller must start it at false. A refusal leaves
// it alone and is therefore kept like any result.
DocumentComparison compareText(const HoverQuery &query, const HoverExcerpt &excerpt, bool &failed)
{
    DocumentComparison comparison;
    comparison.displayName = query.displayName;
    // Readable by this user only (QTemporaryFile's default), and gone when read.
    QTemporaryFile file(query.temporaryFolder + QStringLiteral("/hover-XXXXXX.xml"));
    const EditorTextBytes bytes = editorTextBytes(excerpt.text);
    // A document that the comparison refuses is not written out for it.
    const QString refusal = comparisonRefusal(bytes.bytes);
    if (!refusal.isEmpty()) {
        comparison.ends.fill(ReadingEnd::failedWith(ReadingFailure::LeftOut, refusal));
        return comparison;
    }
    // The readings open the file by its name, so buffered bytes must be flushed first or they
    // could find it cut short. The file object must also outlive compareDocument(), since its
    // destructor removes the file.
    failed = !file.open() || file.write(bytes.bytes) != bytes.bytes.size() || !file.flush();
    if (failed) {
        // Every column says so, as for a file the command cannot open.
        const QString reason = QStringLiteral("cannot write the text to a temporary file: %1")
                                       .arg(file.errorString());
        comparison.ends.fill(ReadingEnd::failedWith(ReadingFailure::OpenFailed, reason));
        return comparison;
    }
    ReadingSelection selection;
    selection.elementNames = elementNamesFor(excerpt.elementName);
    selection.attributeNames = QStringList { excerpt.attributeName };
    return compareDocument(file.fileName(), query.displayName, selection);
}

// What the hover adds where the rest of the document, which it does not read, decides.
QString parseNote(const DocumentParse &parse, const HoverExcerpt &excerpt)
{
    switch (parse.state) {
    case DocumentParse::Parses:
        return QString();
    case DocumentParse::NotKnownYet:
        return QStringLiteral("\n\nRead from this start tag with the prolog and the namespace "
                              "declarations in scope; whether the rest of the document parses "
                              "is not checked yet.");
    case DocumentParse::Fails:
        break;
    }
    const QString where = QStringLiteral("line %1: %2").arg(parse.line).arg(parse.message);
    // With an attribute ending at offset 52, an error at 51 counts as before it and one at 52 as
    // after. attributeHover() makes the same test to skip the comparison, so the two must agree.
    if (parse.offset < excerpt.end)
        return QStringLiteral("\n\nThe document does not parse before this attribute (%1): no "
                              "reading gets to it.")
                .arg(where);
    return QStringLiteral("\n\nThe document does not parse after this tag (%1): the DOM reads "
                          "the whole document first and refuses it; the values are those the "
                          "readings give this tag once that is fixed.")
            .arg(where);
}
} // namespace

std::shared_ptr<const DocumentComparison>
HoverCache::comparison(const QString &elementName, const QString &attributeName,
                       const std::function<DocumentComparison(bool &failed)> &compare)
{
    // Entered in the list before the comparing starts, so that a second hover finds its future and
    // waits. Each way out below must fulfil it.
    std::promise<std::shared_ptr<const DocumentComparison>> promise;
    quint64 serial = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto kept = m_comparisons.begin(); kept != m_comparisons.end(); ++kept) {
            if (kept->elementName == elementName && kept->attributeName == attributeName) {
                // Moves the hit to the front: A B C with C found becomes C A B. The iterator then
                // points at another entry, hence front() below.
                std::rotate(m_comparisons.begin(), kept, kept + 1);
                const SharedComparison found = m_comparisons.front().comparison;
                // get() may block until the maker is done, and the maker may need this mutex in
                // forget(): waiting with it held would deadlock. It also rethrows what the maker
                // threw.
                lock.unlock();
                return found.get();
            }
        }
        // An entry can be pushed out while it is made and its names asked for again; by serial,
        // the first making's failure cannot remove the second's entry.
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
    // Forgotten before the promise is fulfilled, so that no later hover finds a finished failure
    // in the list.
    if (failed)
        forget(serial);
    promise.set_value(made);
    return made;
}

// Takes the mutex itself, so callers must not hold it. Does nothing when the entry was already
// pushed out.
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
    // An atomic cannot be copied, so a query without a flag needs a lasting object to refer to.
    static const std::atomic<bool> never { false };
    const HoverExcerpt excerpt =
            hoverExcerpt(text, offset, query.cancelled ? *query.cancelled : never);
    if (!excerpt.found)
        return QJsonValue(QJsonValue::Null);
    const bool unread =
            query.parse.state == DocumentParse::Fails && query.parse.offset < excerpt.end;
    // Kept by the tag, whose excerpt it read: two elements of a name have excerpts of their own.
    const QString key = QStringLiteral("%1@%2").arg(excerpt.elementName).arg(excerpt.tagStart);
    // The cache must be set unless the parse fails before the attribute's end; then an empty
    // comparison stands in and parseNote() gives the reason.
    const std::shared_ptr<const DocumentComparison> comparison = unread
            ? std::make_shared<const DocumentComparison>()
            : query.cache->comparison(key, excerpt.attributeName, [&](bool &failed) {
                  return compareText(query, excerpt, failed);
              });
    const TextRange range { query.document.positionAt(excerpt.start, query.encoding),
                            query.document.positionAt(excerpt.end, query.encoding) };
    return QJsonObject {
        { QStringLiteral("contents"),
          QJsonObject { { QStringLiteral("kind"), QStringLiteral("markdown") },
                        { QStringLiteral("value"),
                          hoverMarkdown(*comparison, excerpt.excerptIndex, excerpt.elementIndex,
                                        excerpt.elementName, excerpt.attributeName)
                                  + parseNote(query.parse, excerpt) } } },
        { QStringLiteral("range"), rangeJson(range) }
    };
}

} // namespace XmlLineBreaks
