#ifndef LITERALREADINGS_H
#define LITERALREADINGS_H

#include <QString>

// The program's whole run, written to its log, with the literal (slow) line-feed rewrite in the
// preprocessing reading, so that the output of both rewrites can be compared on large
// documents. The other readings are runReadings()' own; its fast first reading runs as well,
// unlogged, so this takes longer than the two rewrites' difference alone.
void runReadingsWithLiteralRewrite(const QString &filePath);

#endif // LITERALREADINGS_H
