#ifndef DOCUMENTPROLOG_H
#define DOCUMENTPROLOG_H

#include "text/documentencoding.h"

#include <QByteArray>

namespace XmlLineBreaks {

// The bytes before the document's first start tag: its XML declaration and its DTD, with the
// entities and attribute types that its values depend on. -1 where the reader finds no start
// tag, or the tag cannot be placed in the bytes.
qint64 prologLength(const QByteArray &bytes, const DocumentEncoding &encoding);

// The encoding the reader (and so the search) settles on, known before the search's first
// finding: the declaration's name, read as the reader reads it.
DocumentEncoding readerEncoding(const QByteArray &bytes);

} // namespace XmlLineBreaks

#endif // DOCUMENTPROLOG_H
