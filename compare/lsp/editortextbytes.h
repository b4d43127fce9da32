#ifndef EDITORTEXTBYTES_H
#define EDITORTEXTBYTES_H

#include "text/documentencoding.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace XmlLineBreaks {

// The bytes a reader would read for the text an editor holds: the text in the encoding its XML
// declaration names (UTF-8 when it names none, or one that cannot be loaded: the finder then
// says so), so that the readings and the check see what the saved file would hold. Nothing of
// the text is rewritten.
struct EditorTextBytes
{
    QByteArray bytes;
    DocumentEncoding encoding;
    int markAdded = 0; // the bytes of a byte order mark that the text does not hold
    // Where the declared encoding cannot write every character of the text: the bytes are then
    // not what the editor shows, and nothing found in them can be placed.
    QString error;
};

EditorTextBytes editorTextBytes(const QString &text);

// Maps offsets in the bytes to offsets in the text (UTF-16 code units). Offsets are asked for in
// ascending order, as the findings come, so that UTF-8 is walked once.
class ByteOffsetMap
{
public:
    ByteOffsetMap(const QString &text, const EditorTextBytes &bytes);

    qint64 textOffset(qint64 byteOffset);

private:
    const QString &m_text;
    const EditorTextBytes &m_bytes;
    qint64 m_byte = 0; // UTF-8: where the walk stands, in bytes and in the text
    qint64 m_unit = 0;
    std::vector<qint64> m_starts; // other multi-byte encodings: each unit's first byte
};

} // namespace XmlLineBreaks

#endif // EDITORTEXTBYTES_H
