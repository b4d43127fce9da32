#ifndef COMPARISONKEY_H
#define COMPARISONKEY_H

#include "comparison/documentcomparison.h"

#include <QStringList>

class QTextStream;

namespace XmlLineBreaks {

// The lines around a comparison's rows, fitted to a width: the file's name before them, and
// after them the key to the marks and, where wanted, each reading's error in full.
void writeFileName(const DocumentComparison &comparison, int width, bool color, QTextStream &out);
void writeKey(const QStringList &marks, int width, QTextStream &out);
void writeErrors(const DocumentComparison &comparison, int width, bool color, QTextStream &out);

// The key's explanations of the escapes that every layout uses.
QStringList escapeMarks();

// The key's explanation of the mark of a namespace declaration that only the DOM reports.
QString namespaceDeclarationKey();

} // namespace XmlLineBreaks

#endif // COMPARISONKEY_H
