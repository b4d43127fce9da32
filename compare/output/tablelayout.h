#ifndef TABLELAYOUT_H
#define TABLELAYOUT_H

namespace XmlLineBreaks {

// How a comparison is laid out: a table of one line per row, records of one block per row
// with a line per reading, or the table where every row shows its differences in the width
// and records otherwise.
enum class TableLayout { Auto, Table, Records };

} // namespace XmlLineBreaks

#endif // TABLELAYOUT_H
