#ifndef READINGSINK_H
#define READINGSINK_H

#include "src/readingend.h"
#include "src/readingselection.h"

#include <QString>

// The readings, in the order the program runs its four; Qt's DOM, which only the comparing
// command reads, is the fifth.
enum class Reading {
    Preprocessed, // the raw text with line feeds in TEXT values rewritten, then a stream scan
    Replacement, // a stream scan of the file, each value's runs of CR/LF written as "&#10;"
    Plain, // a stream scan of the file, values as read
    Simple, // QXmlSimpleReader with a content handler, values as delivered
    Dom, // QDomDocument::setContent() on the file, values as its attributes hold them
};

// One value that a reading reports. With a list of attribute names, a selected element is
// reported once per name, with an empty value where it has no such attribute; with all
// attributes, once per attribute it has.
struct ReportedValue
{
    qint64 elementIndex = 0; // the element's place among all start tags, from 0
    qint64 lineNumber = 0; // where the reader stood when it reported the start tag, from 1
    qint64 columnNumber = 0; // from 0, as the readers count
    QString elementName;
    QString attributeName;
    QString value;
    bool hasAttribute = false;
};

// What the readings yield. A reading calls started() once its reader is set up, then
// valueRead() for each reported value in document order, then at most one failed(); or, when
// it cannot even set up its reader, failed() alone.
class ReadingSink
{
public:
    virtual ~ReadingSink() = default;

    virtual void started(Reading reading) = 0;
    virtual void valueRead(Reading reading, const ReportedValue &value) = 0;
    // end.failed is set.
    virtual void failed(Reading reading, const ReadingEnd &end) = 0;
};

#endif // READINGSINK_H
