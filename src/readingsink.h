#ifndef READINGSINK_H
#define READINGSINK_H

#include <QString>
#include <QStringList>

// The four readings, in the order the program runs them.
enum class Reading {
    Preprocessed, // the raw text with line feeds in TEXT values rewritten, then a stream scan
    Replacement, // a stream scan of the file, each value's runs of CR/LF written as "&#10;"
    Plain, // a stream scan of the file, values as read
    Simple, // QXmlSimpleReader with a content handler, values as delivered
};

// Which elements and attributes a reading reports. The stream readings compare an element's
// local name, the simple reader its qualified name; attributes are looked up by qualified name.
struct ReadingSelection
{
    QStringList elementNames { QStringLiteral("INVALID_ELEMENT"), QStringLiteral("VALID_ELEMENT") };
    QStringList attributeNames { QStringLiteral("TEXT") };
    bool allElements = false; // every element, whatever its name
    bool allAttributes = false; // every attribute the element has, in the reader's order
    // Left out by the check and the fix whatever else is chosen: elements by local or
    // qualified name, attributes by qualified name.
    QStringList ignoredElementNames;
    QStringList ignoredAttributeNames;

    bool selectsElement(QStringView name) const
    {
        if (allElements)
            return true;
        for (const QString &elementName : elementNames) {
            if (name == elementName)
                return true;
        }
        return false;
    }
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

enum class ReadingFailure {
    OpenFailed, // the file could not be opened
    ReadFailed, // the file opened, but its text could not be read whole
    OutOfMemory, // the document, or one of its parts, does not fit in memory
    ParseError, // the document is not well-formed, or the reader refused it
};

struct ReadingError
{
    QString message; // the reader's own words, where it has any
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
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
    virtual void failed(Reading reading, ReadingFailure failure, const ReadingError &error) = 0;
};

#endif // READINGSINK_H
