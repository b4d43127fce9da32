#ifndef FILECOMPARISON_H
#define FILECOMPARISON_H

#include <QString>

struct FileComparison
{
    bool ok = false; // both files could be read
    bool identical = false;
    qint64 firstDifference = -1; // byte offset, when they differ
    qint64 line = 0; // 1-based line of that byte
};

// Compares two files byte by byte, in chunks, however large they are.
FileComparison compareFiles(const QString &firstPath, const QString &secondPath);

#endif // FILECOMPARISON_H
