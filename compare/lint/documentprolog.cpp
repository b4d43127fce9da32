#include "lint/documentprolog.h"

#include "text/codeunits.h"

#include <QBuffer>
#include <QXmlStreamReader>

namespace XmlLineBreaks {

qint64 prologLength(const QByteArray &bytes, const DocumentEncoding &encoding)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !xml.hasError() && xml.readNext() != QXmlStreamReader::StartElement) { }
    if (!xml.isStartElement())
        return -1;
    qint64 length = -1;
    withCodeUnits(bytes, encoding, [&](const auto &units, auto offsets, qint64) {
        // The reader stands where the first start tag ends.
        const qint64 end = offsets.unitAt(xml.characterOffset());
        if (end < 1 || end > units.size || units.at(end - 1) != '>')
            return;
        const qint64 begin = startTagBegin(units, end);
        if (units.at(begin) == '<')
            length = units.prefixLength(begin);
    });
    return length;
}

DocumentEncoding readerEncoding(const QByteArray &bytes)
{
    // The bytes as they are, shared, not through a device: the declaration is all that is read,
    // and a device costs a codec lookup of its own, under the lock that Qt 5's lookups share.
    QXmlStreamReader xml(bytes);
    QString declared;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartDocument) {
            declared = xml.documentEncoding().toString();
            break;
        }
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    return DocumentEncoding::forDocument(bytes, declared);
}

} // namespace XmlLineBreaks
