#include "comparison/documentcomparison.h"

#include "comparison/documentscan.h"
#include "comparison/domreading.h"
#include "comparison/heldvalues.h"
#include "comparison/readinglimitmessages.h"
#include "src/stackbudget.h"
#include "src/xmlreadings.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

namespace XmlLineBreaks {

namespace {

// Attributes the DOM alone reports (namespace declarations, mostly) follow those the readings
// report, by name: the DOM keeps an element's attributes in a hash, whose order changes from
// run to run.
constexpr int domOnlyOrder = 1 << 30;

bool inReportedOrder(const ComparedAttribute &a, const ComparedAttribute &b)
{
    if (a.order >= domOnlyOrder && b.order >= domOnlyOrder)
        return a.name < b.name;
    return a.order < b.order;
}

// Gathers what the readings yield, the DOM's as the fifth, element by element.
class ComparisonCollector : public ReadingSink
{
public:
    explicit ComparisonCollector(DocumentScan scan) : m_scan(std::move(scan))
    {
        m_elements.reserve(m_scan.startTags.size());
    }

    // Each reading reports in document order: it walks the elements held from the start, and
    // the elements new to it join them when the next reading starts, or at the finish.
    void started(Reading) override { mergeNewElements(); }

    void valueRead(Reading reading, const ReportedValue &value) override { store(reading, value); }

    void failed(Reading reading, const ReadingEnd &end) override
    {
        ReadingEnd &kept = m_ends[columnOf(reading)];
        kept = end;
        // The readers give the column of the last character they read, so 0 where they read
        // none on the line (an empty document): the error stands at the line's first column.
        if (kept.lineNumber > 0)
            kept.columnNumber = qMax<qint64>(1, kept.columnNumber);
    }

    DocumentComparison finish(const QString &displayName)
    {
        mergeNewElements();
        DocumentComparison comparison;
        comparison.displayName = displayName;
        comparison.ends = m_ends;
        comparison.lastElementIndices = m_lastElementIndices;
        for (ComparedElement &element : m_elements) {
            markAbsentAttributes(element);
            if (element.attributes.size() > 1) {
                std::stable_sort(element.attributes.begin(), element.attributes.end(),
                                 inReportedOrder);
            }
        }
        comparison.elements = std::move(m_elements);
        return comparison;
    }

private:
    // A reading that reported the element but not one of its attributes, which another reading
    // has (a default from the DTD, say), has no such attribute: its value is absent, not
    // unreported.
    static void markAbsentAttributes(ComparedElement &element)
    {
        std::array<bool, comparedReadingCount> reported {};
        for (const ComparedAttribute &attribute : qAsConst(element.attributes)) {
            for (size_t column = 0; column < comparedReadingCount; ++column)
                reported[column] = reported[column]
                        || attribute.values[column].state != ComparedValue::NotReported;
        }
        for (ComparedAttribute &attribute : element.attributes) {
            for (size_t column = 0; column < comparedReadingCount; ++column) {
                if (reported[column]
                    && attribute.values[column].state == ComparedValue::NotReported)
                    attribute.values[column].state = ComparedValue::Absent;
            }
        }
    }

    void mergeNewElements()
    {
        m_cursor = 0;
        m_indexedElement = -1;
        if (m_newElements.isEmpty())
            return;
        QVector<ComparedElement> merged;
        merged.reserve(m_elements.size() + m_newElements.size());
        std::merge(std::make_move_iterator(m_elements.begin()),
                   std::make_move_iterator(m_elements.end()),
                   std::make_move_iterator(m_newElements.begin()),
                   std::make_move_iterator(m_newElements.end()), std::back_inserter(merged),
                   [](const ComparedElement &a, const ComparedElement &b) {
                       return a.elementIndex < b.elementIndex;
                   });
        m_elements = std::move(merged);
        m_newElements.clear();
    }

    ComparedElement &element(Reading reading, const ReportedValue &value)
    {
        while (m_cursor < m_elements.size()
               && m_elements.at(m_cursor).elementIndex < value.elementIndex)
            ++m_cursor;
        ComparedElement *element = nullptr;
        if (m_cursor < m_elements.size()
            && m_elements.at(m_cursor).elementIndex == value.elementIndex) {
            element = &m_elements[m_cursor];
        } else if (!m_newElements.isEmpty()
                   && m_newElements.last().elementIndex == value.elementIndex) {
            element = &m_newElements.last();
        } else {
            m_newElements.append(ComparedElement());
            element = &m_newElements.last();
            element->elementIndex = value.elementIndex;
            if (const StartTagPosition *tag = m_scan.startTag(value.elementIndex)) {
                element->lineNumber = tag->lineNumber;
                element->columnNumber = tag->columnNumber;
            }
        }
        // The stream readings give local names, the simple reader and the DOM qualified ones.
        if (element->name.isEmpty() || readingColumn(reading).qualifiedNames)
            element->name = interned(value.elementName);
        return *element;
    }

    // Names repeat from element to element: each is held once.
    QString interned(const QString &name)
    {
        const auto found = m_names.constFind(name);
        if (found != m_names.constEnd())
            return *found;
        m_names.insert(name);
        return name;
    }

    void store(Reading reading, const ReportedValue &value)
    {
        const auto column = columnOf(reading);
        qint64 &lastElementIndex = m_lastElementIndices[column];
        if (lastElementIndex != value.elementIndex)
            m_attributesOfLast[column] = 0;
        lastElementIndex = value.elementIndex;
        const int ordinal = m_attributesOfLast[column]++;

        ComparedElement &reported = element(reading, value);
        ComparedAttribute *const attribute = attributeOf(reported, value.attributeName, ordinal);
        if (reading != Reading::Dom && attribute->order >= domOnlyOrder)
            attribute->order = ordinal;
        else if (reading == Reading::Dom && attribute->order >= domOnlyOrder)
            attribute->order = domOnlyOrder + ordinal;

        ComparedValue &stored = attribute->values[column];
        stored.state = value.hasAttribute ? ComparedValue::Present : ComparedValue::Absent;
        // Readings often agree: an equal value shares the text of the one already held.
        for (const ComparedValue &other : attribute->values) {
            if (&other != &stored && other.state != ComparedValue::NotReported
                && other.value == value.value) {
                stored.value = other.value;
                return;
            }
        }
        stored.value = value.value;
    }

    // The element's attribute of that name, added where it has none yet. Readings mostly
    // agree on the order, so the one at the same place is tried first; an element of many
    // attributes has the rest looked up by name, or each value would cost a search of them all.
    ComparedAttribute *attributeOf(ComparedElement &element, const QString &name, int ordinal)
    {
        QVector<ComparedAttribute> &attributes = element.attributes;
        if (ordinal < attributes.size() && attributes.at(ordinal).name == name)
            return &attributes[ordinal];
        int found = -1;
        if (attributes.size() < indexedAttributeCount) {
            const auto at =
                    std::find_if(attributes.cbegin(), attributes.cend(),
                                 [&name](const ComparedAttribute &a) { return a.name == name; });
            if (at != attributes.cend())
                found = int(at - attributes.cbegin());
        } else {
            if (m_indexedElement != element.elementIndex) {
                m_indexedElement = element.elementIndex;
                m_attributeIndex.clear();
                m_indexedCount = 0;
            }
            // Attributes added since the index was last brought up to date; the first of a
            // name is the one found, as in the search.
            for (; m_indexedCount < attributes.size(); ++m_indexedCount) {
                const QString &indexedName = attributes.at(m_indexedCount).name;
                if (!m_attributeIndex.contains(indexedName))
                    m_attributeIndex.insert(indexedName, m_indexedCount);
            }
            found = m_attributeIndex.value(name, -1);
        }
        if (found >= 0)
            return &attributes[found];
        attributes.append({ interned(name), {}, domOnlyOrder });
        return &attributes.last();
    }

    DocumentScan m_scan;
    QVector<ComparedElement> m_elements; // in document order
    QVector<ComparedElement> m_newElements; // those the current reading adds, in its order
    int m_cursor = 0;
    QSet<QString> m_names;
    std::array<ReadingEnd, comparedReadingCount> m_ends;
    std::array<qint64, comparedReadingCount> m_lastElementIndices { -1, -1, -1, -1, -1 };
    std::array<int, comparedReadingCount> m_attributesOfLast {};
    // The attribute names of one element of many, and where each stands among its attributes.
    static constexpr int indexedAttributeCount = 16;
    qint64 m_indexedElement = -1;
    int m_indexedCount = 0;
    QHash<QString, int> m_attributeIndex;
};

// What changes when the file is written, truncated or replaced: its identity, its size and
// its times of modification and of status change (which no program can set).
struct FileIdentity
{
    bool known = false;
    struct stat status = {};

    static FileIdentity of(const QString &path)
    {
        FileIdentity identity;
        identity.known = ::stat(QFile::encodeName(path).constData(), &identity.status) == 0;
        return identity;
    }

    bool sameAs(const FileIdentity &other) const
    {
        const struct stat &a = status;
        const struct stat &b = other.status;
        return known == other.known
                && (!known
                    || (a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
                        && a.st_mtim.tv_sec == b.st_mtim.tv_sec
                        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
                        && a.st_ctim.tv_sec == b.st_ctim.tv_sec
                        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec));
    }
};

// A comparison of no reading: each column says why.
DocumentComparison refused(const QString &displayName, const ReadingEnd &end, Failure failure)
{
    DocumentComparison comparison;
    comparison.displayName = displayName;
    comparison.ends.fill(end);
    comparison.failure = std::move(failure);
    return comparison;
}

} // namespace

DocumentComparison compareDocument(const QString &path, const QString &displayName,
                                   const ReadingSelection &selection)
{
    const FileIdentity before = FileIdentity::of(path);
    DocumentScan scan = scanDocument(path, selection);
    if (!scan.readError.isEmpty()) {
        return refused(displayName,
                       ReadingEnd::failedWith(ReadingFailure::ReadFailed, scan.readError),
                       Failure(FailureKind::Unreadable, scan.readError, displayName));
    }
    if (!scan.refusal.isEmpty()) {
        return refused(displayName, ReadingEnd::failedWith(ReadingFailure::LeftOut, scan.refusal),
                       Failure(FailureKind::Refused, scan.refusal, displayName));
    }
    reachReadStep(ReadStep::Scanned);
    const qint64 depthBound = scan.depthBound;
    ComparisonCollector collector(std::move(scan));
    // The DOM needs far more memory than any reading: built first, with its values held apart
    // from its nodes, it is gone and its memory back with the system before the readings run.
    const ReadingEnd plan = planDom(depthBound, StackBudget().remainingBytes());
    if (!plan.failed) {
        HeldDomValues held;
        readDom(path, selection, held);
        held.replay(collector);
    } else {
        collector.failed(Reading::Dom, plan);
    }
    runReadings(path, collector, selection);
    // The readings read the file again, each on its own: one that changed meanwhile may have
    // given each of them other bytes, and nothing they read is kept.
    if (!FileIdentity::of(path).sameAs(before)) {
        const QString reason = QStringLiteral("it changed while it was read");
        return refused(displayName, ReadingEnd::failedWith(ReadingFailure::ReadFailed, reason),
                       Failure(FailureKind::Unreadable, reason, displayName));
    }
    DocumentComparison comparison = collector.finish(displayName);
    // A reading that ended without words of its own, where the file is past a limit of Qt's:
    // the limit.
    for (Reading reading : allComparedReadings) {
        ReadingEnd &end = comparison.ends[columnOf(reading)];
        if (end.failed && end.message.isEmpty())
            end.message = readingLimitMessage(reading, end.failure, before.status.st_size);
    }
    return comparison;
}

} // namespace XmlLineBreaks
