#include "comparedreading.h"

QString comparedReadingKey(Reading reading)
{
    return QString::fromLatin1(readingColumn(reading).key);
}

QString comparedReadingTitle(Reading reading)
{
    return QString::fromLatin1(readingColumn(reading).title);
}
