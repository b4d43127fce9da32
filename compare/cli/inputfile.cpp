#include "cli/inputfile.h"

#include "cli/argumentbytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlLineBreaks {

InputFile::InputFile(const QString &argument, const QByteArray &nativeName, InputUse use)
    : m_displayName(argument), m_path(argument)
{
    if (!isFaithfulFileName(nativeName)) {
        m_displayName = escapedFileName(nativeName);
        m_errorString = QStringLiteral("the name is not valid in the locale's character encoding, "
                                       "so it cannot be opened faithfully");
        return;
    }
    if (argument == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            m_errorString = input.errorString();
            return;
        }
        keepStream(input);
        return;
    }
    // --fix --in-place opens the file once itself, and refuses what it cannot replace.
    if (use == InputUse::Replace)
        return;
    struct stat status = {};
    if (::stat(nativeName.constData(), &status) != 0) {
        m_errorString = qt_error_string(errno);
        return;
    }
    // Qt opens no folder, but names it in words of its own.
    if (S_ISDIR(status.st_mode)) {
        m_errorString = QStringLiteral("Is a directory");
        return;
    }
    QFile file(argument);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = file.errorString();
        return;
    }
    // A FIFO or a device gives its content once: it is read here, and only here.
    if (!S_ISREG(status.st_mode))
        keepStream(file);
}

// A file without a name in the temporary folder, and the path that opens it.
bool InputFile::openUnnamed()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int handle = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    // By the process's number, not "self": the other build of --port opens it too.
    const QString path = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(handle);
    m_stream = std::make_unique<QFile>();
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0
        || !m_stream->open(handle, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        m_stream.reset();
        return false;
    }
    m_path = path;
    return true;
}

void InputFile::keepStream(QFile &input)
{
    if (!openUnnamed()) {
        auto named = std::make_unique<QTemporaryFile>();
        if (!named->open()) {
            m_errorString = named->errorString();
            return;
        }
        m_removal.holdPath(QFile::encodeName(named->fileName()));
        m_path = named->fileName();
        m_stream = std::move(named);
    }
    QByteArray chunk;
    while (!(chunk = input.read(1 << 20)).isEmpty()) {
        // A write cut short (a full disk) says why only when the rest is written.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 written = m_stream->write(chunk.constData() + done, chunk.size() - done);
            if (written <= 0) {
                m_errorString = m_stream->errorString();
                return;
            }
            done += written;
        }
    }
    if (input.error() != QFileDevice::NoError) {
        m_errorString = input.errorString();
        return;
    }
    if (!m_stream->flush())
        m_errorString = m_stream->errorString();
}

} // namespace XmlLineBreaks
