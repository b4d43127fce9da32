#include "lint/documentbytes.h"

#include <QFileDevice>

#include <limits>
#include <new>

namespace XmlLineBreaks {

qint64 largestDocument()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // An array's header and its terminating zero are allocated with its bytes, in one block of
    // at most INT_MAX bytes.
    return std::numeric_limits<int>::max() - qint64(sizeof(QArrayData)) - 1;
#else
    return std::numeric_limits<qsizetype>::max() / 2;
#endif
}

bool readDocumentBytes(QFileDevice &file, QByteArray &bytes, QString &error)
{
    const qint64 size = file.size();
    if (size > largestDocument()) {
        error = QStringLiteral("too large: %1 bytes, and this build (Qt %2) holds at most %3 "
                               "bytes of a document")
                        .arg(size)
                        .arg(QT_VERSION_MAJOR)
                        .arg(largestDocument());
        return false;
    }
    // At the size the file tells, into one array made once; a file that grows meanwhile, or
    // tells no size (a pipe), is read on to its end.
    using Size = decltype(bytes.size());
    try {
        bytes.resize(Size(size));
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("out of memory: its %1 bytes do not fit in memory").arg(size);
        return false;
    }
    qint64 read = 0;
    while (read < size) {
        const qint64 got = file.read(bytes.data() + read, size - read);
        if (got <= 0)
            break;
        read += got;
    }
    bytes.resize(Size(read));
    if (read == size && file.error() == QFileDevice::NoError)
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace XmlLineBreaks
