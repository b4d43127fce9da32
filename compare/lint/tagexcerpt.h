#ifndef TAGEXCERPT_H
#define TAGEXCERPT_H

#include "text/documentencoding.h"

#include <QByteArray>

namespace XmlLineBreaks {

// A document made of another's prolog (the declaration and the DTD, with the entities and the
// attribute types that values depend on) and some of its start tags, each as an empty element,
// inside one wrapper: a reader reads their values there as in the whole document, at a
// fraction of its size. In the excerpt, the wrapper is element 0 and the tags follow from 1.
class TagExcerpt
{
public:
    // tagBytes: about how many bytes the tags will take, to size the excerpt once.
    TagExcerpt(const DocumentEncoding &encoding, const QByteArray &bytes, qint64 prologLength,
               qint64 tagBytes);

    void append(const char *bytes, qint64 size) { m_bytes.append(bytes, int(size)); }
    void append(const QByteArray &bytes) { m_bytes.append(bytes); }

    // The rest of a start tag, which must end in '>': made an empty element's where it is not.
    bool appendTagEnd(const char *bytes, qint64 size);
    // The same for a tag appended whole from tagStart on (an offset in bytes()), so that a
    // long tag is not held twice.
    bool endTag(qint64 tagStart);

    // The excerpt so far, unfinished: for a reader that is given more tags as it goes.
    const QByteArray &bytes() const { return m_bytes; }

    QByteArray finish();

private:
    const DocumentEncoding &m_encoding;
    const QByteArray m_close;
    const QByteArray m_emptyClose;
    QByteArray m_bytes;
};

} // namespace XmlLineBreaks

#endif // TAGEXCERPT_H
