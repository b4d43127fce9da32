#include "comparison/readinglimitmessages.h"

#include "src/xmlreadings.h"

#include <limits>

namespace XmlLineBreaks {

namespace {

enum class Limit {
    Array, // the bytes of one array: the whole file, for the preprocessing
    Text, // the characters of one string: a text of the document
    SimpleReaderFile, // Qt 6's simple reader: a file no larger holds no text it cannot count
};

struct LimitMessage
{
    Reading reading;
    ReadingFailure failure;
    Limit limit;
    int qtMajor; // the Qt whose limit it is; 0 for both
};

// Qt 6 holds as much as memory does, in one string as in one array: there an end out of memory
// says all there is.
const LimitMessage limitMessages[] = {
    { Reading::Preprocessed, ReadingFailure::ReadFailed, Limit::Array, 0 },
    { Reading::Preprocessed, ReadingFailure::OutOfMemory, Limit::Text, 5 },
    { Reading::Replacement, ReadingFailure::OutOfMemory, Limit::Text, 5 },
    { Reading::Plain, ReadingFailure::OutOfMemory, Limit::Text, 5 },
    { Reading::Simple, ReadingFailure::OutOfMemory, Limit::Text, 5 },
    { Reading::Dom, ReadingFailure::OutOfMemory, Limit::Text, 5 },
    { Reading::Simple, ReadingFailure::OutOfMemory, Limit::SimpleReaderFile, 6 },
};

} // namespace

QString readingLimitMessage(Reading reading, ReadingFailure failure, qint64 fileSize)
{
    const ReadingLimits limits = readingLimits();
    for (const LimitMessage &row : limitMessages) {
        if (row.reading != reading || row.failure != failure
            || (row.qtMajor != 0 && row.qtMajor != QT_VERSION_MAJOR))
            continue;
        switch (row.limit) {
        case Limit::Array:
            if (fileSize <= limits.maximumBytes)
                return QString();
            return QStringLiteral("its %1 bytes are more than Qt %2 holds in one array (%3 bytes)")
                    .arg(fileSize)
                    .arg(QT_VERSION_MAJOR)
                    .arg(limits.maximumBytes);
        case Limit::Text:
            return QStringLiteral("a text of it is longer than Qt %1 holds in one string (%2 "
                                  "characters), or memory ran out")
                    .arg(QT_VERSION_MAJOR)
                    .arg(limits.maximumTextLength);
        case Limit::SimpleReaderFile:
            if (fileSize <= std::numeric_limits<int>::max())
                return QString();
            return QStringLiteral("its %1 bytes are more than Qt %2's simple reader reads (%3 "
                                  "bytes)")
                    .arg(fileSize)
                    .arg(QT_VERSION_MAJOR)
                    .arg(std::numeric_limits<int>::max());
        }
    }
    return QString();
}

} // namespace XmlLineBreaks
