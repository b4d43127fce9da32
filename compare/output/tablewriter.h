#ifndef TABLEWRITER_H
#define TABLEWRITER_H

#include "documentcomparison.h"

class QTextStream;

struct TableStyle
{
    int width = 80; // columns of the terminal, or of the output that stands for one
    bool color = false;
    bool showAttributes = false; // a column with the attribute's name
};

// The comparison of one file as a table: its name, one row per element and attribute, the key
// to the marks, and each reading's error in full.
void writeTable(const DocumentComparison &comparison, const TableStyle &style, QTextStream &out);

#endif // TABLEWRITER_H
