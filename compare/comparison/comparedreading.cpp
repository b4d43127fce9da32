#include "comparedreading.h"

QString comparedReadingKey(ComparedReading reading)
{
    switch (reading) {
    case ComparedReading::Preprocessed:
        return QStringLiteral("preprocessed");
    case ComparedReading::Replacement:
        return QStringLiteral("replacement");
    case ComparedReading::Plain:
        return QStringLiteral("plain");
    case ComparedReading::Simple:
        return QStringLiteral("simple");
    case ComparedReading::Dom:
        return QStringLiteral("dom");
    }
    return QString();
}

QString comparedReadingTitle(ComparedReading reading)
{
    switch (reading) {
    case ComparedReading::Preprocessed:
        return QStringLiteral("Preprocessed");
    case ComparedReading::Replacement:
        return QStringLiteral("Replacement");
    case ComparedReading::Plain:
        return QStringLiteral("Plain");
    case ComparedReading::Simple:
        return QStringLiteral("Simple");
    case ComparedReading::Dom:
        return QStringLiteral("DOM");
    }
    return QString();
}
