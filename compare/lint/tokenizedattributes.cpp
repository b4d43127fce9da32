#include "lint/tokenizedattributes.h"

#include "lint/documentprolog.h"
#include "lint/tagexcerpt.h"

#include <QBuffer>
#include <QXmlStreamReader>

namespace XmlLineBreaks {

namespace {

// Spaces at both ends and a run inside: a tokenized type loses all three.
const QLatin1String probeValue(" a  b ");

} // namespace

TokenizedAttributes::TokenizedAttributes(const QByteArray &bytes, const DocumentEncoding &encoding,
                                         bool hasDtd)
    : m_bytes(bytes), m_encoding(encoding), m_hasDtd(hasDtd)
{
}

bool TokenizedAttributes::isTokenized(const QString &elementName, const QString &attributeName)
{
    // Without a DTD every attribute is CDATA.
    if (!m_hasDtd)
        return false;
    const QString key = elementName + QLatin1Char(' ') + attributeName;
    const auto known = m_known.constFind(key);
    if (known != m_known.constEnd())
        return known.value();
    const bool tokenized = probe(elementName, attributeName);
    m_known.insert(key, tokenized);
    return tokenized;
}

bool TokenizedAttributes::probe(const QString &elementName, const QString &attributeName)
{
    if (m_prolog == -2)
        m_prolog = m_prologLength ? m_prologLength() : prologLength(m_bytes, m_encoding);
    if (m_prolog < 0)
        return false;
    if (!m_probes) {
        m_probes = std::make_unique<QXmlStreamReader>();
        // The prefixes are declared in the tag's ancestors, which the probe leaves out.
        m_probes->setNamespaceProcessing(false);
        const TagExcerpt excerpt(m_encoding, m_bytes, m_prolog, 0);
        m_probes->addData(excerpt.bytes());
        while (!m_probes->atEnd() && m_probes->readNext() != QXmlStreamReader::StartElement) { }
        if (!m_probes->isStartElement()) {
            m_probes.reset();
            return false;
        }
    }
    m_probes->addData(m_encoding.encode(
            QStringLiteral("<%1 %2=\"%3\"/>").arg(elementName, attributeName, probeValue)));
    // The reader reads up to the end of what it was given, which it takes for an end that more
    // may follow; any other error ends it, and the next probe begins again.
    while (!m_probes->atEnd() && m_probes->readNext() != QXmlStreamReader::StartElement) { }
    if (!m_probes->isStartElement()) {
        m_probes.reset();
        return false;
    }
    for (const QXmlStreamAttribute &attribute : m_probes->attributes()) {
        if (attribute.qualifiedName() == attributeName)
            return attribute.value() != probeValue;
    }
    return false;
}

TokenizedAttributes::~TokenizedAttributes() = default;

} // namespace XmlLineBreaks
