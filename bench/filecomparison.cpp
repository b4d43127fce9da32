/*
 * Reads both files in step, 1 MiB at a time; equal chunks only advance two running totals, and the
 * first unequal pair is searched for the exact byte.
 */
#include "filecomparison.h"

#include <QFile>

FileComparison compareFiles(const QString &firstPath, const QString &secondPath)
{
    FileComparison result;
    QFile first(firstPath);
    QFile second(secondPath);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return result;
    result.ok = true;
    constexpr qint64 chunkSize = 1 << 20;
    qint64 offset = 0;
    qint64 lineFeeds = 0;
    forever {
        const QByteArray a = first.read(chunkSize);
        const QByteArray b = second.read(chunkSize);
        if (a.isEmpty() && b.isEmpty()) {
            result.identical = true;
            return result;
        }
        if (a == b) {
            offset += a.size();
            lineFeeds += a.count('\n');
            continue;
        }
        const int common = qMin(a.size(), b.size());
        for (int i = 0; i < common; ++i) {
            if (a.at(i) != b.at(i)) {
                result.firstDifference = offset + i;
                result.line = lineFeeds + a.left(i).count('\n') + 1;
                return result;
            }
        }
        // One is a prefix of the other.
        result.firstDifference = offset + common;
        result.line = lineFeeds + a.left(common).count('\n') + 1;
        return result;
    }
}
