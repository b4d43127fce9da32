#ifndef DOCUMENTCOMPARISON_H
#define DOCUMENTCOMPARISON_H

#include "comparison/comparedreading.h"
#include "core/failure.h"
#include "src/readingsink.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace XmlLineBreaks {

// What one reading made of one attribute of one element.
struct ComparedValue
{
    enum State : quint8 {
        NotReported, // the reading did not report the element (other name rules, or it stopped)
        Absent, // it reported the element, which has no such attribute
        Present,
    };
    State state = NotReported;
    QString value; // as the reading yields it: for the program's readings, what its log writes
};

struct ComparedAttribute
{
    QString name;
    std::array<ComparedValue, comparedReadingCount> values;
    int order = 0; // among the element's attributes, as the readings report them
};

// One element that some reading reported, matched across readings by its place among all
// start tags.
struct ComparedElement
{
    qint64 elementIndex = 0;
    qint64 lineNumber = 0; // of the start tag's "<" in the file, from 1; 0 where unknown
    qint64 columnNumber = 0; // from 1
    QString name; // qualified where a reading gives it so
    QVector<ComparedAttribute> attributes;
};

struct DocumentComparison
{
    QString displayName;
    QVector<ComparedElement> elements; // in document order
    std::array<ReadingEnd, comparedReadingCount> ends; // how each reading ended
    // The last element each reading reported (before it stopped, where it failed), -1 for none.
    std::array<qint64, comparedReadingCount> lastElementIndices { -1, -1, -1, -1, -1 };
    // Why the document could not be compared as one (refused past a limit, or it changed
    // while it was read), as the command says it: then no element is kept, and every
    // reading's end says why.
    std::optional<Failure> failure;

    const ReadingEnd &end(Reading reading) const { return ends[columnOf(reading)]; }
    qint64 lastElementIndex(Reading reading) const { return lastElementIndices[columnOf(reading)]; }
};

// Every reading of the file at path, the DOM's first (and released before the others run). A
// file that changes while it is read is a failure of the comparison.
DocumentComparison compareDocument(const QString &path, const QString &displayName,
                                   const ReadingSelection &selection);

} // namespace XmlLineBreaks

#endif // DOCUMENTCOMPARISON_H
