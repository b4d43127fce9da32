#ifndef TOKENIZEDATTRIBUTES_H
#define TOKENIZEDATTRIBUTES_H

#include "text/documentencoding.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QXmlStreamReader;

namespace XmlLineBreaks {

// Whether the DTD declares an attribute of a tokenized type (ID, IDREF(S), ENTITY(IES),
// NMTOKEN(S), NOTATION, an enumeration): conforming readers then strip and collapse the spaces
// of its value, so a literal break there separates tokens and reads as nothing of its own.
// Qt gives no declared types (its simple reader reports every type empty), so the stream reader
// is asked what it does: it reads one probe value after the document's prolog, and a value whose
// spaces it collapses is of a tokenized type. Asked once per element and attribute name, of one
// reader that has read the prolog once and is given each probe as it comes, so that a large DTD
// is not read again for every name.
class TokenizedAttributes
{
public:
    // bytes: the whole document, which must outlive this; its prolog is found on first use.
    TokenizedAttributes(const QByteArray &bytes, const DocumentEncoding &encoding, bool hasDtd);
    ~TokenizedAttributes();
    TokenizedAttributes(const TokenizedAttributes &) = delete;
    TokenizedAttributes &operator=(const TokenizedAttributes &) = delete;

    // How the prolog's length in bytes (-1 where there is none) is told, when the caller knows
    // it cheaper than a reading of the document; an empty one, for the reading again.
    void setPrologLength(std::function<qint64()> prologLength)
    {
        m_prologLength = std::move(prologLength);
    }

    // Qualified names, as written.
    bool isTokenized(const QString &elementName, const QString &attributeName);

private:
    bool probe(const QString &elementName, const QString &attributeName);

    const QByteArray &m_bytes;
    const DocumentEncoding &m_encoding;
    const bool m_hasDtd;
    std::function<qint64()> m_prologLength;
    qint64 m_prolog = -2; // not found yet
    QHash<QString, bool> m_known; // by "element attribute"
    std::unique_ptr<QXmlStreamReader> m_probes; // past the prolog and the wrapper's start tag
};

} // namespace XmlLineBreaks

#endif // TOKENIZEDATTRIBUTES_H
