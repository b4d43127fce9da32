#ifndef VALUENORMALISATION_H
#define VALUENORMALISATION_H

#include <QString>

namespace XmlLineBreaks {

// How two readings of one attribute value relate through XML's attribute-value normalisation,
// which Qt 6's DOM applies and Qt 5's does not.

// Whether normalised is original with some of its line breaks and tabs read as spaces, the
// rest as they were: a tab, LF or lone CR as one space, a CR LF as one (written literally in
// the start tag, where end-of-line handling makes it one LF) or two (from an entity's text).
// Breaks written as references stay breaks, so not every break need be a space.
bool breaksReadAsSpaces(const QString &original, const QString &normalised);

// Whether normalised is original normalised further as a tokenized value: no spaces at its
// ends and one between tokens, once their line breaks and tabs are read as spaces.
bool spacesCollapsed(const QString &original, const QString &normalised);

} // namespace XmlLineBreaks

#endif // VALUENORMALISATION_H
