#include "inputfile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

InputFile::InputFile(const QString &argument) : m_displayName(argument), m_path(argument)
{
    if (argument == QLatin1String("-")) {
        QFile input;
        m_standardInput = std::make_unique<QTemporaryFile>();
        if (!input.open(stdin, QIODevice::ReadOnly) || !m_standardInput->open()) {
            m_errorString = input.isOpen() ? m_standardInput->errorString() : input.errorString();
            return;
        }
        QByteArray chunk;
        while (!(chunk = input.read(1 << 20)).isEmpty()) {
            if (m_standardInput->write(chunk) != chunk.size()) {
                m_errorString = m_standardInput->errorString();
                return;
            }
        }
        if (!m_standardInput->flush()) {
            m_errorString = m_standardInput->errorString();
            return;
        }
        m_path = m_standardInput->fileName();
        return;
    }
    // Qt opens no folder, but names it in words of its own.
    if (QFileInfo(argument).isDir()) {
        m_errorString = QStringLiteral("Is a directory");
        return;
    }
    QFile file(argument);
    if (!file.open(QIODevice::ReadOnly))
        m_errorString = file.errorString();
}
