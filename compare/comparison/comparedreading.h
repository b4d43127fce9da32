#ifndef COMPAREDREADING_H
#define COMPAREDREADING_H

#include "readingsink.h"

#include <QString>

#include <array>

// The columns of a comparison: the program's four readings, then Qt's DOM.
enum class ComparedReading {
    Preprocessed,
    Replacement,
    Plain,
    Simple,
    Dom,
};

constexpr int comparedReadingCount = 5;

constexpr std::array<ComparedReading, comparedReadingCount> allComparedReadings {
    ComparedReading::Preprocessed, ComparedReading::Replacement, ComparedReading::Plain,
    ComparedReading::Simple, ComparedReading::Dom
};

inline ComparedReading comparedReading(Reading reading)
{
    return ComparedReading(int(reading));
}

// The reading's key in JSON, lower case: "preprocessed", "replacement", "plain", "simple", "dom".
QString comparedReadingKey(ComparedReading reading);
// The reading's column title in the table.
QString comparedReadingTitle(ComparedReading reading);

#endif // COMPAREDREADING_H
