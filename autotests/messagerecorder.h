#ifndef MESSAGERECORDER_H
#define MESSAGERECORDER_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every message written through Qt's logging while it exists, instead of letting it
// reach standard error. One recorder at a time.
class MessageRecorder
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        bool hasSourceContext;
        QString file; // the source file that wrote it, where Qt was told
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<Message> messages() const;
    // The message texts, one entry per message.
    QStringList texts() const;
    // What Qt's default handler would have written: each text followed by a line feed.
    QString log() const;

private:
    QtMessageHandler m_previous;
};

#endif // MESSAGERECORDER_H
