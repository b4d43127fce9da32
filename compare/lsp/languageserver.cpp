/*
 * Takes the client's messages frame by frame, checks them and hands them on as requests or
 * notifications, depending on whether they have an id. The state moves from uninitialized through
 * running to shut down and decides what is accepted: initialize has to come first, and shutdown
 * before exit for a clean exit status. Replies leave through one writer, and a write that fails
 * ends the server. Once finished, it neither reads nor writes.
 */
#include "lsp/languageserver.h"

#include "lsp/breakhints.h"
#include "lsp/lspjson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace XmlLineBreaks {

namespace {

// As deep as the command reads with the default stack, whatever the thread default is.
constexpr uint workerStackSize = 8 * 1024 * 1024;

// A null id is refused too, as its reply could not be told from the error replies that carry null
// for want of an id.
bool isValidId(const QJsonValue &id)
{
    return id.isString() || id.isDouble();
}

// The first position encoding the client offers that the server speaks; UTF-16 without one.
PositionEncoding negotiatedEncoding(const QJsonObject &capabilities)
{
    const QJsonArray offered = capabilities.value(QStringLiteral("general"))
                                       .toObject()
                                       .value(QStringLiteral("positionEncodings"))
                                       .toArray();
    // The client's order decides, and names the server does not speak are passed over: "utf-32",
    // "utf-8", "utf-16" gives UTF-8.
    for (const QJsonValue &name : offered) {
        if (name.toString() == QLatin1String("utf-8"))
            return PositionEncoding::Utf8;
        if (name.toString() == QLatin1String("utf-16"))
            return PositionEncoding::Utf16;
    }
    return PositionEncoding::Utf16;
}

} // namespace

LanguageServer::LanguageServer(std::shared_ptr<ServerConfiguration> configuration, Writer writer,
                               QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_writer(std::move(writer))
{
    // A pool applies the size only to threads it starts afterwards, so it is set before any work
    // is queued.
    m_workers.setStackSize(workerStackSize);
    m_hoverWorkers.setStackSize(workerStackSize);
    if (m_temporaryFolder.isValid())
        m_temporaryRemoval.holdFolder(QFile::encodeName(m_temporaryFolder.path()));
}

LanguageServer::~LanguageServer() = default;

// Does nothing with another C library than glibc.
void LanguageServer::releaseFreedMemory()
{
#ifdef __GLIBC__
    // glibc keeps what a check or a reading freed resident, in every thread's arena, until
    // asked: the server's memory is then what its open documents hold.
    malloc_trim(0);
#endif
}

// Each check that fails sends one error and drops the frame. The id is null in these replies,
// since no request could be read to take one from.
void LanguageServer::receive(const Frame &frame)
{
    if (m_finished)
        return;
    // Tested before the body, which cannot be relied on when its header was not understood.
    if (!frame.headerError.isEmpty()) {
        replyError(QJsonValue(QJsonValue::Null), JsonRpc::ParseError,
                   QStringLiteral("Unreadable message header: %1").arg(frame.headerError));
        return;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(frame.body, &error);
    if (error.error != QJsonParseError::NoError) {
        replyError(QJsonValue(QJsonValue::Null), JsonRpc::ParseError,
                   QStringLiteral("Unreadable JSON at byte %1: %2")
                           .arg(error.offset)
                           .arg(error.errorString()));
        return;
    }
    // An array, JSON-RPC's batch, is refused here as well.
    if (!json.isObject()) {
        replyError(QJsonValue(QJsonValue::Null), JsonRpc::InvalidRequest,
                   QStringLiteral("A message is one JSON object"));
        return;
    }
    handleMessage(json.object());
}

void LanguageServer::endOfInput()
{
    // Input that ends without a shutdown request is a failure, as with exit. After an exit this
    // changes nothing, because finish() acts once.
    finish(m_state == State::ShutDown ? 0 : 1);
}

void LanguageServer::handleMessage(const QJsonObject &message)
{
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QJsonValue method = message.value(QStringLiteral("method"));
    // Asked separately, because an id of null is present but not valid: such a message is refused,
    // not taken for a notification.
    const bool hasId = message.contains(QStringLiteral("id"));
    if (method.isUndefined() && hasId
        && (message.contains(QStringLiteral("result"))
            || message.contains(QStringLiteral("error"))))
        return; // a response: the server asks nothing of the client
    // null as absent: clients send it to methods that take nothing (shutdown, exit), and a
    // method that takes something then finds nothing it needs.
    const QJsonValue params = message.value(QStringLiteral("params"));
    if (message.value(QStringLiteral("jsonrpc")).toString() != QLatin1String("2.0")
        || !method.isString() || (hasId && !isValidId(id))
        || !(params.isUndefined() || params.isNull() || params.isObject() || params.isArray())) {
        // The id is sent back only if it is one a client can match. A malformed notification is
        // answered as well, with null.
        replyError(hasId && isValidId(id) ? id : QJsonValue(QJsonValue::Null),
                   JsonRpc::InvalidRequest, QStringLiteral("Not a JSON-RPC 2.0 request"));
        return;
    }
    // toObject() makes an empty object of params that are absent, null or an array, so the
    // handlers below need not tell these apart.
    if (hasId)
        handleRequest(id, method.toString(), params.toObject());
    else
        handleNotification(method.toString(), params.toObject());
}

void LanguageServer::handleRequest(const QJsonValue &id, const QString &method,
                                   const QJsonObject &params)
{
    // Handled before the state checks, as the one request allowed before initialization. A second
    // one is refused, even after shutdown.
    if (method == QLatin1String("initialize")) {
        if (m_state != State::Uninitialized)
            replyError(id, JsonRpc::InvalidRequest, QStringLiteral("Already initialized"));
        else
            reply(id, initialize(params));
        return;
    }
    if (m_state == State::Uninitialized) {
        replyError(id, JsonRpc::ServerNotInitialized, QStringLiteral("Not initialized yet"));
        return;
    }
    if (m_state == State::ShutDown) {
        replyError(id, JsonRpc::InvalidRequest, QStringLiteral("The server is shut down"));
        return;
    }
    if (method == QLatin1String("shutdown")) {
        // From here on every request is refused, and exit or the end of input gives status 0.
        m_state = State::ShutDown;
        reply(id, QJsonValue(QJsonValue::Null));
    } else if (method == QLatin1String("textDocument/hover")) {
        hover(id, params);
    } else if (method == QLatin1String("textDocument/codeAction")) {
        codeAction(id, params);
    } else if (method == QLatin1String("textDocument/diagnostic")
               || method == QLatin1String("textDocument/inlayHint")) {
        afterCheck(id, method, params);
    } else {
        replyError(id, JsonRpc::MethodNotFound, QStringLiteral("Unknown method %1").arg(method));
    }
}

void LanguageServer::handleNotification(const QString &method, const QJsonObject &params)
{
    // Obeyed in every state, so that a client can end a server it never initialized; the status is
    // then 1.
    if (method == QLatin1String("exit")) {
        finish(m_state == State::ShutDown ? 0 : 1);
        return;
    }
    // Notifications get no reply, so those too early or after shutdown are dropped silently,
    // cancellations among them.
    if (m_state != State::Running)
        return;
    if (method == QLatin1String("textDocument/didOpen"))
        didOpen(params);
    else if (method == QLatin1String("textDocument/didChange"))
        didChange(params);
    else if (method == QLatin1String("textDocument/didClose"))
        didClose(params);
    else if (method == QLatin1String("$/cancelRequest"))
        cancel(params);
    else if (method == QLatin1String("initialized"))
        registerWatchedFiles();
    else if (method == QLatin1String("workspace/didChangeConfiguration")
             || method == QLatin1String("workspace/didChangeWatchedFiles"))
        configurationChanged(method, params);
    // Anything else, didSave and initialized included, needs nothing of the server.
}

// Keeps what the client can do and returns what the server offers. The encoding is settled first,
// as the reply names it and positions are counted in it from then on.
QJsonObject LanguageServer::initialize(const QJsonObject &params)
{
    const QJsonObject capabilities = params.value(QStringLiteral("capabilities")).toObject();
    m_encoding = negotiatedEncoding(capabilities);
    // A key missing at any level reads as an empty object and in the end as false, so a client
    // that says nothing gets the plain form.
    m_versionedEdits = capabilities.value(QStringLiteral("workspace"))
                               .toObject()
                               .value(QStringLiteral("workspaceEdit"))
                               .toObject()
                               .value(QStringLiteral("documentChanges"))
                               .toBool();
    // A client that pulls the diagnostics would show pushed ones a second time.
    m_pulledDiagnostics = capabilities.value(QStringLiteral("textDocument"))
                                  .toObject()
                                  .contains(QStringLiteral("diagnostic"));
    // Read from the full params, before the option is taken out for the configuration.
    m_inlayHints = inlayHintsAsked(params);
    m_state = State::Running;
    readClientConfiguration(withoutInlayHintsOption(params));
    const QJsonObject sync {
        { QStringLiteral("openClose"), true },
        { QStringLiteral("change"), 2 }, // incremental
        { QStringLiteral("save"), QJsonObject { { QStringLiteral("includeText"), false } } },
    };
    QJsonObject serverCapabilities {
        { QStringLiteral("positionEncoding"), positionEncodingName(m_encoding) },
        { QStringLiteral("textDocumentSync"), sync },
        { QStringLiteral("hoverProvider"), true },
        { QStringLiteral("codeActionProvider"),
          QJsonObject { { QStringLiteral("codeActionKinds"),
                          QJsonArray { QStringLiteral("quickfix"),
                                       QStringLiteral("source.fixAll") } } } },
        { QStringLiteral("diagnosticProvider"),
          QJsonObject { { QStringLiteral("identifier"), QStringLiteral("xmllinebreaks") },
                        { QStringLiteral("interFileDependencies"), false },
                        { QStringLiteral("workspaceDiagnostics"), false } } },
    };
    // Offered only when asked for, so that other clients have no reason to request hints.
    if (m_inlayHints)
        serverCapabilities.insert(QStringLiteral("inlayHintProvider"), true);
    return QJsonObject {
        { QStringLiteral("capabilities"), serverCapabilities },
        { QStringLiteral("serverInfo"),
          QJsonObject { { QStringLiteral("name"), QCoreApplication::applicationName() },
                        { QStringLiteral("version"), QCoreApplication::applicationVersion() } } },
    };
}

// Answers a request that is still pending with an error and stops its work, whether that is a
// hover under way or a request waiting for its check.
void LanguageServer::cancel(const QJsonObject &params)
{
    const QJsonValue id = params.value(QStringLiteral("id"));
    // Removing the id both tests and claims the request: a second cancellation finds nothing and
    // sends no second reply.
    if (!isValidId(id) || !m_pendingRequests.remove(JsonRpc::idKey(id)))
        return; // answered already, or never asked
    for (auto &entry : m_documents) {
        auto &hovers = entry.second->runningHovers;
        for (const RunningHover &hover : hovers) {
            // Only raises the flag; the hover sees it when it next looks, as hoverExcerpt() does
            // between tags. Relaxed order is enough, as the flag announces no other data.
            if (JsonRpc::idKey(hover.id) == JsonRpc::idKey(id))
                hover.cancelled->store(true, std::memory_order_relaxed);
        }
        auto &waiting = entry.second->waitingRequests;
        // These have not started, so dropping them is all it takes. Left in place, they would
        // still be in line for an answer.
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](const WaitingRequest &request) {
                                         return JsonRpc::idKey(request.id) == JsonRpc::idKey(id);
                                     }),
                      waiting.end());
    }
    // A cancelled request is still owed a reply, and this is the only one it gets.
    replyError(id, JsonRpc::RequestCancelled, QStringLiteral("Cancelled"));
}

void LanguageServer::send(const QJsonObject &message)
{
    sendBody(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Takes a body that is already JSON text, so that a large message need not be built as an object
// first. A failed write means the client is out of reach, and the server finishes with status 1.
void LanguageServer::sendBody(const QByteArray &body)
{
    if (m_finished)
        return;
    if (!m_writer(body))
        finish(1);
}

void LanguageServer::reply(const QJsonValue &id, const QJsonValue &result)
{
    send(JsonRpc::response(id, result));
}

void LanguageServer::replyError(const QJsonValue &id, JsonRpc::ErrorCode code,
                                const QString &message)
{
    send(JsonRpc::errorResponse(id, code, message));
}

void LanguageServer::finish(int exitStatus)
{
    if (m_finished)
        return;
    // Set before the signal, so that a slot that calls back into the server finds it finished, and
    // the signal is emitted once with the first status.
    m_finished = true;
    emit finished(exitStatus);
}

} // namespace XmlLineBreaks
