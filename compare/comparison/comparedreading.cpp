/*
 * Looks up a reading's row in readingColumns and makes a QString of its text.
 */
#include "comparison/comparedreading.h"

namespace XmlLineBreaks {

QString comparedReadingKey(Reading reading)
{
    return QString::fromLatin1(readingColumn(reading).key);
}

QString comparedReadingTitle(Reading reading)
{
    return QString::fromLatin1(readingColumn(reading).title);
}

} // namespace XmlLineBreaks
