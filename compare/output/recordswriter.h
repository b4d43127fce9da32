#ifndef RECORDSWRITER_H
#define RECORDSWRITER_H

#include "output/comparedrows.h"
#include "output/tablewriter.h"

class QTextStream;

namespace XmlLineBreaks {

// The comparison as records, for rows that a table line cannot show: a block per element and
// attribute, headed by its place and names, with a line per reading and each value whole,
// wrapped over lines that a mark continues.
void writeRecords(const ComparedRows &rows, const TableStyle &style, QTextStream &out);

// The mark before a line that continues the value above it.
inline QChar continuationMark()
{
    return QChar(0x21AA);
}

} // namespace XmlLineBreaks

#endif // RECORDSWRITER_H
