#ifndef HOVERMARKDOWN_H
#define HOVERMARKDOWN_H

#include "comparison/documentcomparison.h"

#include <QString>

namespace XmlLineBreaks {

// The five readings of one attribute of one element as a Markdown table: a row per reading,
// the value shown as the command's table shows it ("=" for the same as the row above), then
// whether they agree. elementIndex finds the element in the comparison; shownIndex is its
// number in the document, where the comparison read an excerpt of it.
QString hoverMarkdown(const DocumentComparison &comparison, qint64 elementIndex, qint64 shownIndex,
                      const QString &elementName, const QString &attributeName);

} // namespace XmlLineBreaks

#endif // HOVERMARKDOWN_H
