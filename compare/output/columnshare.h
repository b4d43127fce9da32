#ifndef COLUMNSHARE_H
#define COLUMNSHARE_H

#include <QVector>

namespace XmlLineBreaks {

// What a column of the table asks for, in terminal columns.
struct ColumnDemand
{
    int needed = 1; // to show, in each cell, where it differs
    int natural = 1; // to show every cell whole
    int title = 1; // to show the column's title whole
};

// Shares the available columns out: each column gets what it needs where all needs fit; what
// is left goes first to the titles, then to the narrowest columns that want more, up to their
// natural width. Where the needs do not fit, each title is kept (up to what its column needs),
// and then the narrowest that need more get it first. Every column gets at least 1.
QVector<int> shareColumns(const QVector<ColumnDemand> &demands, int available);

} // namespace XmlLineBreaks

#endif // COLUMNSHARE_H
