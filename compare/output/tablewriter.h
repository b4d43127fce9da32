#ifndef TABLEWRITER_H
#define TABLEWRITER_H

#include "comparison/documentcomparison.h"
#include "output/tablelayout.h"

class QTextStream;

namespace XmlLineBreaks {

struct TableStyle
{
    int width = 80; // columns of the terminal, or of the output that stands for one
    bool color = false;
    bool showAttributes = false; // a column with the attribute's name
    TableLayout layout = TableLayout::Auto;
};

// The narrowest width laid out: below it, lines are as long as at this width.
constexpr int minimumTableWidth = 20;

// The comparison of one file as a table or as records (see TableLayout): its name, its rows,
// the key to the marks, and each reading's error in full.
void writeTable(const DocumentComparison &comparison, const TableStyle &style, QTextStream &out);

} // namespace XmlLineBreaks

#endif // TABLEWRITER_H
