#include "cli/inputfile.h"

#include "cli/argumentbytes.h"

#include <QFile>

#include <cstdio>

#include <sys/stat.h>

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

void InputFile::keepStream(QFile &input)
{
    m_stream = std::make_unique<QTemporaryFile>();
    if (!m_stream->open()) {
        m_errorString = m_stream->errorString();
        return;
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
    if (!m_stream->flush()) {
        m_errorString = m_stream->errorString();
        return;
    }
    m_path = m_stream->fileName();
}

} // namespace XmlLineBreaks
