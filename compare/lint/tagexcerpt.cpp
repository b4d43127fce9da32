/*
 * Builds a small document in the source's encoding: the constructor writes the prolog and the
 * opening wrapper, tags are appended and closed as empty elements, and finish() closes the
 * wrapper, once and last.
 */
#include "lint/tagexcerpt.h"

#include <cstring>

namespace XmlLineBreaks {

TagExcerpt::TagExcerpt(const DocumentEncoding &encoding, const QByteArray &bytes,
                       qint64 prologLength, qint64 tagBytes)
    : m_encoding(encoding),
      m_close(encoding.encode(QStringLiteral(">"))),
      m_emptyClose(encoding.encode(QStringLiteral("/>")))
{
    const QByteArray open = encoding.encode(QStringLiteral("<excerpt>"));
    m_bytes.reserve(int(prologLength + 2 * open.size() + tagBytes));
    m_bytes.append(bytes.constData(), int(prologLength));
    m_bytes.append(open);
}

bool TagExcerpt::appendTagEnd(const char *bytes, qint64 size)
{
    const auto endsWith = [&](const QByteArray &end) {
        return size >= end.size()
                && std::memcmp(bytes + size - end.size(), end.constData(), size_t(end.size())) == 0;
    };
    // "/>" is tested first because it ends in ">" as well; otherwise "<a/>" would become "<a//>".
    if (endsWith(m_emptyClose)) {
        append(bytes, size);
    } else if (endsWith(m_close)) {
        append(bytes, size - m_close.size());
        append(m_emptyClose);
    } else {
        // Nothing has been appended at this point.
        return false;
    }
    return true;
}

bool TagExcerpt::endTag(qint64 tagStart)
{
    // Counted from tagStart, so that the ">" of the wrapper is not taken for a tag's when nothing
    // was appended.
    const qint64 size = m_bytes.size() - tagStart;
    const auto endsWith = [&](const QByteArray &end) {
        return size >= end.size() && m_bytes.endsWith(end);
    };
    if (endsWith(m_emptyClose))
        return true;
    if (!endsWith(m_close))
        return false;
    m_bytes.chop(m_close.size());
    append(m_emptyClose);
    return true;
}

QByteArray TagExcerpt::finish()
{
    m_bytes.append(m_encoding.encode(QStringLiteral("</excerpt>")));
    return m_bytes;
}

} // namespace XmlLineBreaks
