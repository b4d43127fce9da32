#include "messagerecorder.h"

namespace {

QList<MessageRecorder::Message> recorded;

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    recorded.append({ type, QString::fromUtf8(context.category ? context.category : ""),
                      context.file && context.line > 0 && context.function,
                      QString::fromUtf8(context.file ? context.file : ""), text });
}

} // namespace

MessageRecorder::MessageRecorder() : m_previous(qInstallMessageHandler(record))
{
    recorded.clear();
}

MessageRecorder::~MessageRecorder()
{
    qInstallMessageHandler(m_previous);
}

QList<MessageRecorder::Message> MessageRecorder::messages() const
{
    return recorded;
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const Message &message : recorded)
        result.append(message.text);
    return result;
}

QString MessageRecorder::log() const
{
    QString result;
    for (const Message &message : recorded)
        result += message.text + QLatin1Char('\n');
    return result;
}
