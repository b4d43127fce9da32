#ifndef STARTTAGS_H
#define STARTTAGS_H

#include <QString>

#include <vector>

namespace XmlLineBreaks {

// Where each start tag of a text stands, so that a position finds its element and attribute.
struct StartTag
{
    qint64 start = 0; // its "<" in the text (UTF-16 code units)
    qint64 end = 0; // just after its ">"
    qint64 elementIndex = 0; // its place among all start tags, from 0, as the readings count
};

struct StartTagIndex
{
    std::vector<StartTag> tags; // those written in the text, in order (see hoverExcerpt())
};

// The attribute whose name or value (quotes included) holds the offset.
struct AttributeAtOffset
{
    bool found = false;
    qint64 elementIndex = 0;
    QString elementName; // qualified, as written
    QString attributeName;
    qint64 start = 0; // its name's first character
    qint64 end = 0; // just after its closing quote
};

AttributeAtOffset attributeAt(const StartTagIndex &index, const QString &text, qint64 offset);

} // namespace XmlLineBreaks

#endif // STARTTAGS_H
