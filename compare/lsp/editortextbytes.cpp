#include "lsp/editortextbytes.h"

#include "lsp/textdocument.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

// The bytes the reader needs to read the XML declaration: up to its "?>" where the document
// starts as one does, else a few. Qt's reader decodes all it is given before its first token.
QByteArray declarationBytes(const QByteArray &utf8)
{
    const int start = utf8.startsWith("\xef\xbb\xbf") ? 3 : 0;
    constexpr int few = 64;
    if (utf8.mid(start, 5) != "<?xml")
        return utf8.left(few);
    const int end = utf8.indexOf("?>", start);
    return end < 0 ? utf8 : utf8.left(end + 2);
}

// The encoding the XML declaration names, as the reader takes it: empty without one.
QString declaredEncoding(const QByteArray &utf8)
{
    QXmlStreamReader reader(declarationBytes(utf8));
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument)
            return reader.documentEncoding().toString();
        if (token != QXmlStreamReader::NoToken)
            break;
    }
    return QString();
}

} // namespace

EditorTextBytes editorTextBytes(const QString &text)
{
    EditorTextBytes document;
    document.bytes = text.toUtf8();
    const QString declared = declaredEncoding(document.bytes);
    document.encoding = DocumentEncoding::forDocument(document.bytes, declared);
    if (!document.encoding.isValid() || document.encoding.units() == DocumentEncoding::Units::Utf8)
        return document;
    // Plain UTF-16 is read in the order of its byte order mark: without one, Qt's reader takes
    // the declaration's codec in the machine's order and stops at the first tag. Editors write
    // the mark (and hold the text without it), so the bytes get one, little-endian, unless the
    // text has its own.
    QByteArray bytes;
    if (declared.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0
        && !text.startsWith(QChar(QChar::ByteOrderMark)))
        bytes = QByteArray("\xff\xfe");
    document.markAdded = bytes.size();
    const DocumentEncoding writing =
            DocumentEncoding::forDocument(bytes.isEmpty() ? document.bytes : bytes, declared);
    bytes += writing.encode(text);
    document.encoding = DocumentEncoding::forDocument(bytes, declared);
    // The decoder takes the text's own mark as the byte order's, not as a character.
    const QString written = document.markAdded == 0 && text.startsWith(QChar(QChar::ByteOrderMark))
            ? text.mid(1)
            : text;
    if (document.encoding.decode(bytes.constData(), bytes.size()) != written) {
        document.error = QStringLiteral("the text has characters that its declared encoding %1 "
                                        "cannot write")
                                 .arg(declared);
    }
    document.bytes = std::move(bytes);
    return document;
}

ByteOffsetMap::ByteOffsetMap(const QString &text, const EditorTextBytes &bytes)
    : m_text(text), m_bytes(bytes)
{
    if (m_bytes.encoding.isValid()
        && m_bytes.encoding.units() == DocumentEncoding::Units::Decoded) {
        QString decoded;
        m_bytes.encoding.decodeWithOffsets(m_bytes.bytes, decoded, m_starts);
    }
}

qint64 ByteOffsetMap::textOffset(qint64 byteOffset)
{
    using Units = DocumentEncoding::Units;
    const Units units = m_bytes.encoding.isValid() ? m_bytes.encoding.units() : Units::Utf8;
    switch (units) {
    case Units::SingleByte:
        return byteOffset;
    case Units::Utf16LittleEndian:
    case Units::Utf16BigEndian:
        return (byteOffset - m_bytes.markAdded) / 2;
    case Units::Decoded:
        return qint64(std::lower_bound(m_starts.begin(), m_starts.end(), byteOffset)
                      - m_starts.begin());
    case Units::Utf8:
        break;
    }
    // Back a little for a fix's edits, which start where their finding does.
    while (m_byte > byteOffset && m_unit > 0) {
        const bool pair = m_unit >= 2 && m_text.at(int(m_unit - 1)).isLowSurrogate()
                && m_text.at(int(m_unit - 2)).isHighSurrogate();
        m_unit -= pair ? 2 : 1;
        m_byte -= utf8Length(m_text, m_unit, m_unit + 1);
    }
    const QChar *text = m_text.constData();
    while (m_byte < byteOffset && m_unit < m_text.size()) {
        if (text[m_unit].unicode() < 0x80) { // most of any document: a byte a unit
            ++m_byte;
            ++m_unit;
            continue;
        }
        const qint64 length = utf8Length(m_text, m_unit, m_unit + 1);
        // The low half of a pair has no bytes of its own.
        m_byte += length;
        m_unit += length == 4 ? 2 : 1;
    }
    return m_unit;
}

} // namespace XmlLineBreaks
