#include "comparison/domreading.h"

#include "comparison/heaprelease.h"
#include "src/attributereport.h"

#include <QDomDocument>
#include <QFile>

#include <new>

namespace XmlLineBreaks {

qint64 domStackBytesPerLevel()
{
    // Measured: 336 bytes per level in Qt 5.15's parse (64 in its destruction), 64 bytes per
    // level in Qt 6's destruction, in release and sanitizer builds alike (Qt itself is not
    // instrumented).
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return 96;
#else
    return 448;
#endif
}

ReadingEnd planDom(qint64 depthBound, qint64 remainingStackBytes)
{
    const qint64 needed = depthBound * domStackBytesPerLevel() + domStackReserve;
    if (needed <= remainingStackBytes)
        return {};
    return ReadingEnd::failedWith(
            ReadingFailure::LeftOut,
            QStringLiteral("not built: up to %1 levels of nesting need %2 KiB of stack, %3 KiB "
                           "are left")
                    .arg(depthBound)
                    .arg(needed / 1024)
                    .arg(remainingStackBytes / 1024));
}

namespace {

// Past this many attributes an element's are taken one by one from the front of its map and
// removed: QDomNamedNodeMap::item(i) walks the map from its start each time, which for an
// element of 50,000 attributes takes minutes. The document is thrown away after the reading.
constexpr int takenAttributeCount = 1024;

// An element's attributes, for reportChosenAttributes(), by qualified name.
class DomAttributes
{
public:
    explicit DomAttributes(const QDomElement &element) : m_element(element) { }

    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        QDomNamedNodeMap attributes = m_element.attributes();
        if (attributes.count() > takenAttributeCount) {
            while (!attributes.isEmpty()) {
                const QDomAttr attribute = attributes.item(0).toAttr();
                const QString name = attribute.name();
                visit(name, attribute.value());
                attributes.removeNamedItem(name);
            }
            return;
        }
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            visit(attribute.name(), attribute.value());
        }
    }

    bool find(const QString &qualifiedName, QString &value) const
    {
        const bool found = m_element.hasAttribute(qualifiedName);
        value = m_element.attribute(qualifiedName);
        return found;
    }

private:
    QDomElement m_element; // shares the element's node: taking attributes removes them there
};

void reportElement(const QDomElement &element, qint64 elementIndex,
                   const ReadingSelection &selection, ReadingSink &sink)
{
    ReportedValue reported;
    reported.elementIndex = elementIndex;
    reported.lineNumber = element.lineNumber();
    reported.columnNumber = element.columnNumber();
    reported.elementName = element.tagName();
    reportChosenAttributes(
            DomAttributes(element), selection, reported,
            [&sink](const ReportedValue &value) { sink.valueRead(Reading::Dom, value); });
}

// The node after this one in document order, without recursion: the nesting may be deep.
QDomNode nextInDocumentOrder(QDomNode node)
{
    // The declarations of a document type are no part of its content.
    if (node.hasChildNodes() && !node.isDocumentType())
        return node.firstChild();
    while (!node.isNull() && node.nextSibling().isNull())
        node = node.parentNode();
    return node.isNull() ? node : node.nextSibling();
}

void readDocument(QDomDocument &document, const QString &filePath,
                  const ReadingSelection &selection, ReadingSink &sink)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // Given as the parser's failure, as the table and the JSON have always shown it.
        sink.failed(Reading::Dom,
                    ReadingEnd::failedWith(ReadingFailure::ParseError, file.errorString()));
        return;
    }
    sink.started(Reading::Dom);
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        sink.failed(Reading::Dom,
                    ReadingEnd::failedWith(ReadingFailure::ParseError, message, line, column));
        return;
    }
    file.close();

    qint64 elementIndex = -1;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = nextInDocumentOrder(node)) {
        if (!node.isElement())
            continue;
        ++elementIndex;
        const QDomElement element = node.toElement();
        if (selection.selectsElement(element.tagName()))
            reportElement(element, elementIndex, selection, sink);
    }
}

} // namespace

void readDom(const QString &filePath, const ReadingSelection &selection, ReadingSink &sink)
{
    QDomDocument document;
    // Qt reports a string it cannot make that way: a text longer than one string holds (Qt 5's
    // DOM holds the characters between two tags in one), or memory that runs out.
    try {
        readDocument(document, filePath, selection, sink);
    } catch (const std::bad_alloc &) {
        sink.failed(Reading::Dom, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
    }
    // Its nodes go now, and their pages back to the system before the readings run.
    const HeapRelease release;
    document.clear();
}

} // namespace XmlLineBreaks
