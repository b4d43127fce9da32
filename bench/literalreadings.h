#ifndef LITERALREADINGS_H
#define LITERALREADINGS_H

#include <QString>

// runReadings() with the literal (slow) line-feed rewrite in the preprocessing reading, so
// that the output of both rewrites can be compared on large documents.
void runReadingsWithLiteralRewrite(const QString &filePath);

#endif // LITERALREADINGS_H
