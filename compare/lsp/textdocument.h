#ifndef TEXTDOCUMENT_H
#define TEXTDOCUMENT_H

#include <QString>

#include <QVector>

namespace XmlLineBreaks {

// How the client counts the characters of a line: what it offered in
// general.positionEncodings, UTF-16 code units when it offered nothing.
enum class PositionEncoding { Utf16, Utf8 };

struct TextPosition
{
    qint64 line = 0; // from 0
    qint64 character = 0; // from 0, in code units of the position encoding
};

// The text the editor holds, with where each of its lines starts: LF, CR LF and a lone CR each
// end a line, as the protocol counts them. A value type: a copy is a snapshot (the text is
// shared until one of them changes).
class TextDocument
{
public:
    explicit TextDocument(const QString &text = QString());

    const QString &text() const { return m_text; }
    qint64 lineCount() const { return qint64(m_lineStarts.size()); }
    qint64 lineStart(qint64 line) const { return m_lineStarts.at(int(line)); }
    // Where the line's text ends, before its line break.
    qint64 lineEnd(qint64 line) const;

    // The offset in the text (UTF-16 code units) of a position; a character past the end of
    // its line means the line's end, a line past the last one the end of the text.
    qint64 offsetAt(const TextPosition &position, PositionEncoding encoding) const;
    TextPosition positionAt(qint64 offset, PositionEncoding encoding) const;
    // The offset that many code units of the encoding after "from", line ends included; the
    // end of the text at most.
    qint64 advance(qint64 from, qint64 units, PositionEncoding encoding) const;

    void setText(const QString &text);
    // Replaces the text from start to end (offsets in the text, start <= end).
    void replace(qint64 start, qint64 end, const QString &replacement);

private:
    QString m_text;
    // The first is 0. Shared by the copies, as the text is: a hover's or a check's snapshot
    // costs nothing however long the document. In 32 bits, as Qt counts a QString's units:
    // half the memory of a document of short lines.
    QVector<quint32> m_lineStarts;
};

// The UTF-8 length of text[from, to).
qint64 utf8Length(const QString &text, qint64 from, qint64 to);

} // namespace XmlLineBreaks

#endif // TEXTDOCUMENT_H
