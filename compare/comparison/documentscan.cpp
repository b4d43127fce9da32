#include "documentscan.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Every byte that may open an element or an entity reference, in any encoding Qt reads
// that keeps ASCII's bytes (UTF-16 included).
qint64 countMarkupBytes(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 count = 0;
    QByteArray chunk;
    while (!(chunk = file.read(1 << 20)).isEmpty())
        count += chunk.count('<') + chunk.count('&');
    return count;
}

} // namespace

const StartTagPosition *DocumentScan::startTag(qint64 elementIndex) const
{
    const auto found = std::lower_bound(
            startTags.cbegin(), startTags.cend(), elementIndex,
            [](const StartTagPosition &tag, qint64 index) { return tag.elementIndex < index; });
    return found != startTags.cend() && found->elementIndex == elementIndex ? &*found : nullptr;
}

DocumentScan scanDocument(const QString &filePath, const ReadingSelection &selection)
{
    DocumentScan scan;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return scan;
    // Without QIODevice::Text, so that lines end where the file's do, lone CRs included.
    QXmlStreamReader xml(&file);
    qint64 depth = 0;
    qint64 maximumDepth = 0;
    qint64 entities = 0;
    qint64 elementIndex = -1;
    // Where the token before ended. Text ends where its reader has taken the "<" of the tag
    // after it; other markup ends at its last character. The root element, after the prolog,
    // may follow unreported white space: it is placed where its start tag ends.
    qint64 line = 0;
    qint64 column = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++elementIndex;
            if (depth == 0) {
                line = xml.lineNumber();
                column = xml.columnNumber();
            }
            maximumDepth = qMax(maximumDepth, ++depth);
            if (selection.selectsElementByEitherName(xml.name(), xml.qualifiedName()))
                scan.startTags.append({ elementIndex, line, column + 1 });
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
            entities += xml.entityDeclarations().size();
            break;
        default:
            break;
        }
        line = xml.lineNumber();
        column = xml.columnNumber();
        if (xml.isCharacters() && !xml.isCDATA() && column > 0)
            --column;
    }
    scan.complete = !xml.hasError();
    scan.depthBound = maximumDepth + entities;
    if (!scan.complete)
        scan.depthBound += countMarkupBytes(filePath);
    return scan;
}
