#include "lint/documentbytes.h"

#include <QFileDevice>

#include <cerrno>
#include <limits>
#include <new>

#include <unistd.h>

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

namespace {

QString tooLargeError(qint64 size)
{
    return QStringLiteral("too large: %1 bytes, and this build (Qt %2) holds at most %3 "
                          "bytes of a document")
            .arg(size)
            .arg(QT_VERSION_MAJOR)
            .arg(largestDocument());
}

// read(), again where a signal interrupted it.
qint64 readSome(int handle, char *data, qint64 size)
{
    for (;;) {
        const ssize_t got = ::read(handle, data, size_t(size));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

bool readDocumentBytes(QFileDevice &file, QByteArray &bytes, QString &error)
{
    const qint64 size = file.size();
    if (size > largestDocument()) {
        error = tooLargeError(size);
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

bool readDocumentBytes(int handle, qint64 size, QByteArray &bytes, QString &error)
{
    if (size > largestDocument()) {
        error = tooLargeError(size);
        return false;
    }
    using Size = decltype(bytes.size());
    try {
        // A byte more than it tells: the read that finds its end needs no larger array.
        bytes.resize(Size(size < largestDocument() ? size + 1 : size));
        qint64 read = 0;
        for (;;) {
            if (read == bytes.size()) {
                // Grown since fstat(): read on, to its end, a block at a time.
                char block[4096];
                const qint64 got = readSome(handle, block, sizeof block);
                if (got <= 0) {
                    if (got < 0)
                        error = qt_error_string(errno);
                    return got == 0;
                }
                if (read + got > largestDocument()) {
                    error = tooLargeError(read + got);
                    return false;
                }
                bytes.append(block, Size(got));
                read += got;
                continue;
            }
            const qint64 got = readSome(handle, bytes.data() + read, bytes.size() - read);
            if (got < 0) {
                error = qt_error_string(errno);
                return false;
            }
            if (got == 0)
                break;
            read += got;
        }
        bytes.resize(Size(read));
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("out of memory: its %1 bytes do not fit in memory").arg(size);
        return false;
    }
    return true;
}

} // namespace XmlLineBreaks
