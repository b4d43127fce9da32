#ifndef DOMREADING_H
#define DOMREADING_H

#include "readingsink.h"

#include <QString>

// What Qt's DOM makes of the file: QDomDocument::setContent() on it, then each chosen element's
// attributes, looked up by qualified name as the simple reader does.
class DomSink
{
public:
    virtual ~DomSink() = default;

    virtual void domValueRead(const ReportedValue &value) = 0;
    virtual void domFailed(const ReadingError &error) = 0;
};

// Qt 5 builds the DOM on QXmlSimpleReader, which recurses once per level while it parses; in
// Qt 6 the parse is flat, but the document's nodes are destroyed recursively. Both need this
// much of the stack per level of nesting (measured, with room to spare).
qint64 domStackBytesPerLevel();
// Stack kept free under the deepest level, for the parser's own frames and whatever it calls.
constexpr qint64 domStackReserve = 256 * 1024;

// Whether the DOM of a document that nests depthBound levels deep fits in the stack left.
struct DomPlan
{
    bool build = true;
    QString reason; // why it is left out
};
DomPlan planDom(qint64 depthBound, qint64 remainingStackBytes);

// Builds the DOM of the file, yields the chosen values in document order and releases it, its
// memory back with the system (a sink that holds a value keeps the DOM's text of it alive).
void readDom(const QString &filePath, const ReadingSelection &selection, DomSink &sink);

#endif // DOMREADING_H
