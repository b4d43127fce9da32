#ifndef LSPCLIENT_H
#define LSPCLIENT_H

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// The language server run as an editor runs it, over pipes: messages framed and sent, and the
// server's messages read back one at a time.
class LspClient
{
public:
    explicit LspClient(
            const QStringList &arguments = { QStringLiteral("--lsp") },
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~LspClient();

    bool started() const { return m_started; }
    void sendRaw(const QByteArray &bytes);
    // Waits until what was sent is written to the server's pipe (next() writes it too).
    bool flush();
    void send(const QJsonObject &message);
    void request(int id, const QString &method, const QJsonObject &params = {});
    void notify(const QString &method, const QJsonObject &params = {});
    // initialize with these client capabilities, then initialized; the initialize result.
    QJsonObject initialize(const QJsonObject &capabilities = {});
    // Whether the server started and answered initialize with these capabilities (initialized
    // then sent): what a session of an editor begins with.
    bool startSession(const QJsonObject &capabilities = {});
    // textDocument/didOpen of the document at uri with this text.
    void open(const QString &uri, const QString &text, int version = 1);

    // The server's next message; an empty object when none comes in time or the body is not a
    // JSON object.
    QJsonObject next(int timeoutMilliseconds = 60000);
    // Reads messages up to the first for which matches() holds, and returns it.
    QJsonObject nextWhere(const std::function<bool(const QJsonObject &)> &matches,
                          int timeoutMilliseconds = 60000);
    QJsonObject nextResponse(int id);
    QJsonObject nextDiagnostics(const QString &uri);

    void closeInput() { m_process.closeWriteChannel(); }
    // Stops reading what the server writes: its end of the pipe breaks.
    void closeOutput() { m_process.closeReadChannel(QProcess::StandardOutput); }
    // Waits for the server to end; its exit status, or -1 when it crashed or did not end.
    int waitForExit(int timeoutMilliseconds = 60000);

private:
    bool takeFrame(QJsonObject &message);

    QProcess m_process;
    QByteArray m_buffer;
    bool m_started = false;
};

// Whether actual holds everything expected holds: each key of an object, recursively; arrays
// element by element, of the same length.
bool containsJson(const QJsonValue &actual, const QJsonValue &expected);
// A JSON value on one line, for a failure's message.
QString shownJson(const QJsonValue &value);

// In a QtTest case: fails it unless actual holds everything expected holds, and shows both. Each
// side is evaluated once: QVERIFY2 builds its message before it tests.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const QJsonValue actualValue = (actual);                                                   \
        const QJsonValue expectedValue = (expected);                                               \
        QVERIFY2(containsJson(actualValue, expectedValue),                                         \
                 qPrintable(QStringLiteral("got %1\nexpected %2")                                  \
                                    .arg(shownJson(actualValue), shownJson(expectedValue))));      \
    } while (false)

// The bytes in a Content-Length frame, JSON or not.
QByteArray framedBody(const QByteArray &body);
// Messages framed as the client sends them, to be sent together in one write (sendRaw()), so
// that the server reads them at once.
QByteArray requestFrame(const QJsonValue &id, const QString &method,
                        const QJsonObject &params = {});
QByteArray notificationFrame(const QString &method, const QJsonObject &params = {});

QJsonObject openParams(const QString &uri, const QString &text, int version = 1);
QJsonObject positionAt(int line, int character);
QJsonObject rangeOf(int startLine, int startCharacter, int endLine, int endCharacter);

#endif // LSPCLIENT_H
