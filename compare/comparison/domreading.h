#ifndef DOMREADING_H
#define DOMREADING_H

#include "src/readingsink.h"

#include <QString>

namespace XmlLineBreaks {

// Qt 5 builds the DOM on QXmlSimpleReader, which recurses once per level while it parses; in
// Qt 6 the parse is flat, but the document's nodes are destroyed recursively. Both need this
// much of the stack per level of nesting (measured, with room to spare).
qint64 domStackBytesPerLevel();
// Stack kept free under the deepest level, for the parser's own frames and whatever it calls.
constexpr qint64 domStackReserve = 256 * 1024;

// Whether the DOM of a document that nests depthBound levels deep fits in the stack left: not
// failed where it does, else failed as LeftOut, with the reason.
ReadingEnd planDom(qint64 depthBound, qint64 remainingStackBytes);

// What Qt's DOM makes of the file, as Reading::Dom: QDomDocument::setContent() on it, then each
// chosen element's attributes, looked up by qualified name as the simple reader does. Yields
// the values in document order and releases the DOM, its memory back with the system (a sink
// that holds a value keeps the DOM's text of it alive).
void readDom(const QString &filePath, const ReadingSelection &selection, ReadingSink &sink);

} // namespace XmlLineBreaks

#endif // DOMREADING_H
