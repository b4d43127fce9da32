#include "lspclient.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

LspClient::LspClient(const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(COMMAND_PATH), arguments);
    m_started = m_process.waitForStarted();
}

LspClient::~LspClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void LspClient::sendRaw(const QByteArray &bytes)
{
    m_process.write(bytes);
}

QByteArray framedBody(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

namespace {

QByteArray framedMessage(const QJsonObject &message)
{
    return framedBody(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace

QByteArray requestFrame(const QJsonValue &id, const QString &method, const QJsonObject &params)
{
    return framedMessage({ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                           { QStringLiteral("id"), id },
                           { QStringLiteral("method"), method },
                           { QStringLiteral("params"), params } });
}

QByteArray notificationFrame(const QString &method, const QJsonObject &params)
{
    return framedMessage({ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                           { QStringLiteral("method"), method },
                           { QStringLiteral("params"), params } });
}

bool LspClient::flush()
{
    while (m_process.bytesToWrite() > 0) {
        if (!m_process.waitForBytesWritten())
            return false;
    }
    return true;
}

void LspClient::send(const QJsonObject &message)
{
    sendRaw(framedMessage(message));
}

void LspClient::request(int id, const QString &method, const QJsonObject &params)
{
    sendRaw(requestFrame(id, method, params));
}

void LspClient::notify(const QString &method, const QJsonObject &params)
{
    sendRaw(notificationFrame(method, params));
}

QJsonObject LspClient::initialize(const QJsonObject &capabilities)
{
    request(0, QStringLiteral("initialize"),
            QJsonObject { { QStringLiteral("processId"), QJsonValue(QJsonValue::Null) },
                          { QStringLiteral("capabilities"), capabilities } });
    const QJsonObject result = nextResponse(0).value(QStringLiteral("result")).toObject();
    notify(QStringLiteral("initialized"));
    return result;
}

bool LspClient::startSession(const QJsonObject &capabilities)
{
    return started() && !initialize(capabilities).isEmpty();
}

void LspClient::open(const QString &uri, const QString &text, int version)
{
    notify(QStringLiteral("textDocument/didOpen"), openParams(uri, text, version));
}

bool LspClient::takeFrame(QJsonObject &message)
{
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray header = m_buffer.left(end);
    const int colon = header.indexOf(':');
    const int length = header.mid(colon + 1).trimmed().toInt();
    if (m_buffer.size() < end + 4 + length)
        return false;
    message = QJsonDocument::fromJson(m_buffer.mid(end + 4, length)).object();
    m_buffer.remove(0, end + 4 + length);
    return true;
}

QJsonObject LspClient::next(int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    QJsonObject message;
    while (!takeFrame(message)) {
        if (deadline.hasExpired())
            return {};
        if (m_process.bytesAvailable() == 0
            && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0)
                return {};
            continue;
        }
        m_buffer += m_process.readAll();
    }
    return message;
}

QJsonObject LspClient::nextWhere(const std::function<bool(const QJsonObject &)> &matches,
                                 int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (!deadline.hasExpired()) {
        const QJsonObject message = next(int(qMax<qint64>(1, deadline.remainingTime())));
        if (message.isEmpty())
            return {};
        if (matches(message))
            return message;
    }
    return {};
}

QJsonObject LspClient::nextResponse(int id)
{
    return nextWhere([id](const QJsonObject &message) {
        return !message.contains(QStringLiteral("method"))
                && message.value(QStringLiteral("id")) == QJsonValue(id);
    });
}

QJsonObject LspClient::nextDiagnostics(const QString &uri)
{
    return nextWhere([&uri](const QJsonObject &message) {
        return message.value(QStringLiteral("method")).toString()
                == QLatin1String("textDocument/publishDiagnostics")
                && message.value(QStringLiteral("params"))
                           .toObject()
                           .value(QStringLiteral("uri"))
                           .toString()
                == uri;
    });
}

int LspClient::waitForExit(int timeoutMilliseconds)
{
    if (!m_process.waitForFinished(timeoutMilliseconds)
        && m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool containsJson(const QJsonValue &actual, const QJsonValue &expected)
{
    if (expected.isObject()) {
        if (!actual.isObject())
            return false;
        const QJsonObject have = actual.toObject();
        const QJsonObject want = expected.toObject();
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!have.contains(it.key()) || !containsJson(have.value(it.key()), it.value()))
                return false;
        }
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray have = actual.toArray();
        const QJsonArray want = expected.toArray();
        if (!actual.isArray() || have.size() != want.size())
            return false;
        for (int i = 0; i < want.size(); ++i) {
            if (!containsJson(have.at(i), want.at(i)))
                return false;
        }
        return true;
    }
    return actual == expected;
}

QString shownJson(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

QJsonObject openParams(const QString &uri, const QString &text, int version)
{
    return QJsonObject { { QStringLiteral("textDocument"),
                           QJsonObject { { QStringLiteral("uri"), uri },
                                         { QStringLiteral("languageId"), QStringLiteral("xml") },
                                         { QStringLiteral("version"), version },
                                         { QStringLiteral("text"), text } } } };
}

QJsonObject positionAt(int line, int character)
{
    return QJsonObject { { QStringLiteral("line"), line },
                         { QStringLiteral("character"), character } };
}

QJsonObject rangeOf(int startLine, int startCharacter, int endLine, int endCharacter)
{
    return QJsonObject { { QStringLiteral("start"), positionAt(startLine, startCharacter) },
                         { QStringLiteral("end"), positionAt(endLine, endCharacter) } };
}
