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
    // The bytes given to the reader, not through a device (a device costs a codec lookup of its
    // own, under the lock that Qt 5's lookups share), a piece at a time: the reader decodes all
    // it is given at once, and the declaration is all that is read (a value of 100 MB given
    // whole took 200 MiB more).
    constexpr qint64 piece = 64 << 10;
    QXmlStreamReader xml;
    qint64 given = 0;
    const auto giveMore = [&] {
        if (given >= bytes.size())
            return false;
        const qint64 size = qMin(piece, bytes.size() - given);
        xml.addData(bytes.mid(int(given), int(size)));
        given += size;
        return true;
    };
    giveMore();
    QString declared;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Out of data so far: the next piece, and on.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && giveMore())
            continue;
        if (xml.atEnd() || xml.hasError())
            break;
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
