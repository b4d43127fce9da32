#ifndef COLUMNSHARE_H
#define COLUMNSHARE_H

#include <QVector>

// What a column of the table asks for, in terminal columns.
struct ColumnDemand
{
    int needed = 1; // to show, in each cell, where it differs
    int natural = 1; // to show every cell whole
};

// Shares the available columns out: each column gets what it needs where all needs fit, and
// what is left goes to the narrowest that want more, up to their natural width; where the
// needs do not fit, the narrowest that need more get it first. Every column gets at least 1.
QVector<int> shareColumns(const QVector<ColumnDemand> &demands, int available);

#endif // COLUMNSHARE_H
