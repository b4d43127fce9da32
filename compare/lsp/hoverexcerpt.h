#ifndef HOVEREXCERPT_H
#define HOVEREXCERPT_H

#include <QString>

#include <atomic>

namespace XmlLineBreaks {

// What a hover reads of a document: the hovered attribute's start tag with what the readings
// need around it, as a document of its own. The prolog (the XML declaration, the internal
// subset with its entities and attribute types), then the start tags of the element's
// ancestors as written (the namespace declarations in scope among their attributes), the tag,
// and the end tags that close them. Text, comments and siblings change no attribute's value
// and are left out, so that a hover reads a few hundred bytes however large the document.
struct HoverExcerpt
{
    bool found = false; // an attribute's name or value (quotes included) holds the offset
    bool cancelled = false; // the flag was set before the tag was found
    QString text;
    qint64 elementIndex = 0; // the element among the document's start tags, from 0, as written
    qint64 excerptIndex = 0; // the same element among the excerpt's
    QString elementName; // qualified, as written
    QString attributeName;
    qint64 tagStart = 0; // its "<" in the document
    qint64 start = 0; // the attribute's name's first character in the document
    qint64 end = 0; // just after its closing quote
};

// One pass over the text up to the offset, by its markup alone (comments, CDATA sections,
// processing instructions and the document type declaration are skipped whole), that looks at
// cancelled every few thousand tags.
HoverExcerpt hoverExcerpt(const QString &text, qint64 offset, const std::atomic<bool> &cancelled);

} // namespace XmlLineBreaks

#endif // HOVEREXCERPT_H
