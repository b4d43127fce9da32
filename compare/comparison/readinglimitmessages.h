#ifndef READINGLIMITMESSAGES_H
#define READINGLIMITMESSAGES_H

#include "src/readingsink.h"

#include <QString>

namespace XmlLineBreaks {

// For a reading that ended without words of its own, out of memory or unable to read the
// file: the limit of this Qt that a file of fileSize bytes may be past (docs/deep-and-large-
// documents.md), or empty where no limit of it tells more than the end does.
QString readingLimitMessage(Reading reading, ReadingFailure failure, qint64 fileSize);

} // namespace XmlLineBreaks

#endif // READINGLIMITMESSAGES_H
