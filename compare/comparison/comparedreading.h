#ifndef COMPAREDREADING_H
#define COMPAREDREADING_H

#include "src/readingsink.h"

#include <QString>

#include <array>

namespace XmlLineBreaks {

// The columns of a comparison: the program's four readings, then Qt's DOM, each with what
// the table, the JSON and the collector need to know of it.
struct ReadingColumn
{
    Reading reading;
    const char *title; // in the table
    const char *key; // in JSON, lower case
    bool qualifiedNames; // reports elements by qualified name (the stream readings: local)
    const char *name; // in a sentence: "the simple reader"
};

constexpr int comparedReadingCount = 5;

constexpr std::array<ReadingColumn, comparedReadingCount> readingColumns { {
        { Reading::Preprocessed, "Preprocessed", "preprocessed", false,
          "the preprocessed reading" },
        { Reading::Replacement, "Replacement", "replacement", false, "the replacement reading" },
        { Reading::Plain, "Plain", "plain", false, "the plain stream reader" },
        { Reading::Simple, "Simple", "simple", true, "the simple reader" },
        { Reading::Dom, "DOM", "dom", true, "the DOM" },
} };

constexpr std::array<Reading, comparedReadingCount> allComparedReadings {
    Reading::Preprocessed, Reading::Replacement, Reading::Plain, Reading::Simple, Reading::Dom
};

// The reading's place among the columns, which index every per-column array: the columns
// stand in the order of the readings, as checked here.
constexpr size_t columnOf(Reading reading)
{
    return static_cast<size_t>(reading);
}

constexpr bool columnsInOrder()
{
    for (size_t i = 0; i < readingColumns.size(); ++i) {
        if (columnOf(readingColumns[i].reading) != i
            || allComparedReadings[i] != readingColumns[i].reading)
            return false;
    }
    return true;
}
static_assert(columnsInOrder(), "one column per reading, in the order of the readings");

inline const ReadingColumn &readingColumn(Reading reading)
{
    return readingColumns[columnOf(reading)];
}

// The reading's key in JSON: "preprocessed", "replacement", "plain", "simple", "dom".
QString comparedReadingKey(Reading reading);
// The reading's column title in the table.
QString comparedReadingTitle(Reading reading);

} // namespace XmlLineBreaks

#endif // COMPAREDREADING_H
