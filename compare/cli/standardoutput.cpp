/*
 * Writes straight to the descriptor behind a QIODevice, and keeps the first error in m_error until
 * reportOutputLost turns it into a message.
 */
#include "cli/standardoutput.h"

#include "core/failure.h"

#include <QTextStream>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace XmlLineBreaks {

StandardOutput::StandardOutput()
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StandardOutput::readData(char *, qint64)
{
    return -1;
}

qint64 StandardOutput::writeData(const char *data, qint64 size)
{
    if (m_error != 0)
        return -1;
    qint64 left = size;
    // A write may take only part: if it takes 4 of 10 bytes, data moves on by 4 and the loop goes
    // on with 6.
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 sets no errno, and m_error at 0 would mean no failure, so EIO stands
            // for it.
            m_error = written < 0 ? errno : EIO;
            setErrorString(qt_error_string(m_error));
            return -1;
        }
        data += written;
        left -= written;
    }
    return size;
}

void reserveStandardStreams()
{
    for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO }) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free number, normally the stream itself, which then has to stay
        // open; another number is copied onto it and closed.
        const int opened = ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != stream) {
            ::dup2(opened, stream);
            ::close(opened);
        }
    }
}

bool reportOutputLost(const StandardOutput &output, QTextStream &err)
{
    if (!output.failed())
        return false;
    writeFailure(err,
                 Failure { FailureKind::CannotWrite, output.errorString(),
                           QStringLiteral("standard output") });
    return true;
}

} // namespace XmlLineBreaks
