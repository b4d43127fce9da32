#include "domreading.h"

#include "heaprelease.h"

#include <QDomDocument>
#include <QFile>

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

DomPlan planDom(qint64 depthBound, qint64 remainingStackBytes)
{
    const qint64 needed = depthBound * domStackBytesPerLevel() + domStackReserve;
    if (needed <= remainingStackBytes)
        return {};
    return { false,
             QStringLiteral("not built: up to %1 levels of nesting need %2 KiB of stack, %3 KiB "
                            "are left")
                     .arg(depthBound)
                     .arg(needed / 1024)
                     .arg(remainingStackBytes / 1024) };
}

namespace {

// Past this many attributes an element's are taken one by one from the front of its map and
// removed: QDomNamedNodeMap::item(i) walks the map from its start each time, which for an
// element of 50,000 attributes takes minutes. The document is thrown away after the reading.
constexpr int takenAttributeCount = 1024;

void reportElement(QDomElement &element, qint64 elementIndex, const ReadingSelection &selection,
                   DomSink &sink)
{
    ReportedValue reported;
    reported.elementIndex = elementIndex;
    reported.lineNumber = element.lineNumber();
    reported.columnNumber = element.columnNumber();
    reported.elementName = element.tagName();
    if (selection.allAttributes) {
        QDomNamedNodeMap attributes = element.attributes();
        if (attributes.count() > takenAttributeCount) {
            reported.hasAttribute = true;
            while (!attributes.isEmpty()) {
                const QDomAttr attribute = attributes.item(0).toAttr();
                reported.attributeName = attribute.name();
                reported.value = attribute.value();
                sink.domValueRead(reported);
                attributes.removeNamedItem(reported.attributeName);
            }
            return;
        }
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            reported.attributeName = attribute.name();
            reported.value = attribute.value();
            reported.hasAttribute = true;
            sink.domValueRead(reported);
        }
        return;
    }
    for (const QString &attributeName : selection.attributeNames) {
        reported.attributeName = attributeName;
        reported.hasAttribute = element.hasAttribute(attributeName);
        reported.value = element.attribute(attributeName);
        sink.domValueRead(reported);
    }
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
                  const ReadingSelection &selection, DomSink &sink)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        sink.domFailed({ file.errorString() });
        return;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        sink.domFailed({ message, line, column });
        return;
    }
    file.close();

    qint64 elementIndex = -1;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = nextInDocumentOrder(node)) {
        if (!node.isElement())
            continue;
        ++elementIndex;
        QDomElement element = node.toElement();
        if (selection.selectsElement(element.tagName()))
            reportElement(element, elementIndex, selection, sink);
    }
}

} // namespace

void readDom(const QString &filePath, const ReadingSelection &selection, DomSink &sink)
{
    QDomDocument document;
    readDocument(document, filePath, selection, sink);
    // Its nodes go now, and their pages back to the system before the readings run.
    const HeapRelease release;
    document.clear();
}
