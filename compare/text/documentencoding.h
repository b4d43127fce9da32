#ifndef DOCUMENTENCODING_H
#define DOCUMENTENCODING_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace XmlLineBreaks {

// The encoding in which QXmlStreamReader reads a document: the one its XML declaration names,
// or else the one its first bytes show (a byte order mark, or "<" in UTF-16 or UTF-32), else
// UTF-8. It tells how the document's bytes fall into code units, so that markup can be found
// in the bytes themselves, and it writes text in that encoding.
class DocumentEncoding
{
public:
    enum class Units {
        Utf8, // bytes; markup characters are single bytes, never inside a multi-byte sequence
        SingleByte, // bytes, one character each, ASCII as itself (ISO-8859-1 and its kin)
        Utf16LittleEndian, // 16-bit units after the byte order mark
        Utf16BigEndian,
        Decoded, // any other encoding: the text decoded whole, with each character's bytes
    };

    // An invalid encoding (with errorString()) when the named one cannot be loaded.
    static DocumentEncoding forDocument(const QByteArray &bytes, const QString &declaredName);

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_errorString; }
    QString name() const { return m_name; }
    Units units() const { return m_units; }
    // The byte order mark that the reader skips: not counted in its character offsets.
    int byteOrderMarkLength() const { return m_byteOrderMarkLength; }

    // Text in this encoding, without a byte order mark.
    QByteArray encode(const QString &text) const;
    QString decode(const char *bytes, qsizetype size) const;

    // The whole document decoded as the reader decodes it, and where each character starts in
    // the bytes; starts holds one entry more than the text, the size of the bytes.
    void decodeWithOffsets(const QByteArray &bytes, QString &text,
                           std::vector<qint64> &starts) const;

private:
    bool m_valid = false;
    QString m_errorString;
    QString m_name;
    Units m_units = Units::Utf8;
    int m_byteOrderMarkLength = 0;
    QByteArray m_codecName; // what QTextCodec (Qt 5) or QStringConverter (Qt 6) is asked for
    QByteArray m_encoderName; // the same for encode(), where that one leaves the byte order open
};

} // namespace XmlLineBreaks

#endif // DOCUMENTENCODING_H
