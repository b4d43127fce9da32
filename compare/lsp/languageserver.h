#ifndef LANGUAGESERVER_H
#define LANGUAGESERVER_H

#include "core/removalonsignal.h"
#include "lsp/jsonrpc.h"
#include "lsp/messageframing.h"
#include "lsp/opendocument.h"
#include "lsp/serverconfiguration.h"
#include "lsp/textdocument.h"
#include "src/readingsink.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>

namespace XmlLineBreaks {

// The language server: the protocol's lifecycle, the documents the editor holds, their
// diagnostics, code actions and hovers. It runs on one thread (the protocol's) and hands the
// checks and the readings to worker threads, so that it keeps answering.
class LanguageServer : public QObject
{
    Q_OBJECT
public:
    // Writes one message's body to the client, framed; false once the client is gone.
    using Writer = std::function<bool(const QByteArray &)>;

    // The pause after the last change before a document is checked.
    static constexpr int checkDelayMilliseconds = 150;
    // The findings of one code action request that get actions of their own (a quick fix and a
    // suppression each): a range over a whole large document would otherwise ask for one per
    // finding, each suppression reading the text up to its tag. The fix-all action still
    // writes every break.
    static constexpr int maxFindingsWithActions = 100;

    LanguageServer(std::shared_ptr<ServerConfiguration> configuration, Writer writer,
                   QObject *parent = nullptr);
    ~LanguageServer() override;

    void receive(const Frame &frame);
    // The client closed its end: the server ends as if told to exit.
    void endOfInput();

    bool hasFinished() const { return m_finished; }
    // Whether readings or checks still run (the process may end without waiting for them).
    bool busy() const
    {
        return m_workers.activeThreadCount() > 0 || m_hoverWorkers.activeThreadCount() > 0;
    }
    // Removes the text of hovers still being read.
    void removeTemporaryFiles()
    {
        m_temporaryFolder.remove();
        m_temporaryRemoval.release();
    }

signals:
    void finished(int exitStatus);

private:
    enum class State { Uninitialized, Running, ShutDown };

    void handleMessage(const QJsonObject &message);
    void handleRequest(const QJsonValue &id, const QString &method, const QJsonObject &params);
    void handleNotification(const QString &method, const QJsonObject &params);
    void send(const QJsonObject &message);
    void sendBody(const QByteArray &body);
    void reply(const QJsonValue &id, const QJsonValue &result);
    void replyError(const QJsonValue &id, JsonRpc::ErrorCode code, const QString &message);
    void finish(int exitStatus);
    static void releaseFreedMemory();

    QJsonObject initialize(const QJsonObject &params);
    void cancel(const QJsonObject &params);

    // The documents (serverdocuments.cpp).
    void didOpen(const QJsonObject &params);
    void didChange(const QJsonObject &params);
    void didClose(const QJsonObject &params);
    OpenDocument *document(const QJsonObject &params);
    void documentChanged(OpenDocument &document);
    // Stops the hovers of the document's version and answers them: it changed or closed.
    void stopHovers(OpenDocument &document);
    void startCheck(const QString &uri, OpenDocument &document);
    void checkDone(const QString &uri, quint64 generation, qint64 version,
                   TextDiagnosis &&diagnosis);
    void publish(const QString &uri, qint64 version, const QByteArray &diagnostics);
    // publishDiagnostics up to its array of diagnostics; "}}" ends it.
    static QByteArray publishedHead(const QString &uri, qint64 version);

    // What the editor asks about a document (serverfeatures.cpp).
    void hover(const QJsonValue &id, const QJsonObject &params);
    void hoverDone(const QJsonValue &id, const QString &uri, quint64 generation, qint64 version,
                   const QJsonValue &result);
    void codeAction(const QJsonValue &id, const QJsonObject &params);
    // The requests answered from the diagnostics of the document's version, once they are in.
    void afterCheck(const QJsonValue &id, const QString &method, const QJsonObject &params);
    void answerAfterCheck(const WaitingRequest &request, const QString &uri,
                          const OpenDocument &document);
    // textDocument/diagnostic: the findings of the version, or "unchanged" where the client
    // holds them already (its previousResultId).
    void replyDiagnostics(const QJsonValue &id, const OpenDocument &document,
                          const QJsonObject &params);
    QJsonArray codeActions(const QString &uri, const OpenDocument &document,
                           const QJsonObject &params) const;
    QJsonObject workspaceEdit(const QString &uri, const OpenDocument &document,
                              const QJsonArray &edits) const;

    // The configuration's files and the editor's settings (serverconfigurationnotifications.cpp).
    void readClientConfiguration(const QJsonObject &initializeParams);
    void registerWatchedFiles();
    void configurationChanged(const QString &method, const QJsonObject &params);
    LintSettings documentSettings(const QString &uri);
    void showFailure(const Failure &failure);

    std::shared_ptr<ServerConfiguration> m_configuration;
    bool m_watchesFiles = false; // the client tells of changed configuration files
    QString m_shownFailure; // the last configuration failure shown, not shown again
    Writer m_writer;
    State m_state = State::Uninitialized;
    bool m_finished = false;
    PositionEncoding m_encoding = PositionEncoding::Utf16;
    bool m_versionedEdits = false; // the client takes documentChanges in a workspace edit
    bool m_pulledDiagnostics = false; // the client pulls them: none are pushed
    bool m_inlayHints = false; // the client asked for them in initializationOptions
    quint64 m_nextGeneration = 1;
    std::map<QString, std::unique_ptr<OpenDocument>> m_documents; // by URI
    QSet<QString> m_pendingRequests; // the ids (JsonRpc::idKey) of requests not yet answered
    RemovalOnSignal m_temporaryRemoval; // the folder, also when a signal ends the server
    QTemporaryDir m_temporaryFolder;
    // Last: they wait for their tasks before the rest is destroyed. The hovers have threads of
    // their own, so that one never waits for the checks of many documents to free a thread.
    QThreadPool m_hoverWorkers;
    QThreadPool m_workers;
};

} // namespace XmlLineBreaks

#endif // LANGUAGESERVER_H
