#include "messagefile.h"

namespace {

QFile *target = nullptr;

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString formatted = qFormatLogMessage(type, context, message);
    // Like the default handler: nothing when the message pattern gives nothing.
    if (formatted.isNull())
        return;
    QByteArray line = formatted.toLocal8Bit();
    line.append('\n');
    target->write(line);
}

} // namespace

MessageFile::MessageFile(const QString &filePath) : m_file(filePath)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    target = &m_file;
    m_previous = qInstallMessageHandler(writeMessage);
}

MessageFile::~MessageFile()
{
    if (!m_file.isOpen())
        return;
    qInstallMessageHandler(m_previous);
    target = nullptr;
}
