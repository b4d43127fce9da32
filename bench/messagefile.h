#ifndef MESSAGEFILE_H
#define MESSAGEFILE_H

#include <QFile>
#include <QtGlobal>

// While it exists, every Qt message is written to a file the way Qt's default handler writes
// it to standard error: formatted by qFormatLogMessage(), in the local 8-bit encoding,
// followed by a line feed. Unlike standard error the file is buffered, not flushed per
// message. One at a time.
class MessageFile
{
public:
    explicit MessageFile(const QString &filePath);
    ~MessageFile();
    MessageFile(const MessageFile &) = delete;
    MessageFile &operator=(const MessageFile &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    // Writes out what is buffered, so that a timing can include it.
    bool flush() { return m_file.flush(); }

private:
    QFile m_file;
    QtMessageHandler m_previous = nullptr;
};

#endif // MESSAGEFILE_H
