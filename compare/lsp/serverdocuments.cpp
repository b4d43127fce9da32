// The documents the editor holds: opened, changed, closed, and checked once typing pauses.

#include "lsp/languageserver.h"
#include "lsp/clientsafeedits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

// A hook for tst_lspdocuments, off unless XML_LSP_CHECK_GATE names a folder with two FIFOs,
// "begun" and "go": each check then writes a byte to the first and waits for one from the
// second before it starts, so that the test sees each check begin and lets each go on in turn.
void passCheckGate()
{
    static const QByteArray gate = qgetenv("XML_LSP_CHECK_GATE");
    if (gate.isEmpty())
        return;
    char byte = 0;
    const int begun = ::open((gate + "/begun").constData(), O_WRONLY | O_CLOEXEC);
    if (begun >= 0) {
        while (::write(begun, &byte, 1) < 0 && errno == EINTR) { }
        ::close(begun);
    }
    const int go = ::open((gate + "/go").constData(), O_RDONLY | O_CLOEXEC);
    if (go >= 0) {
        while (::read(go, &byte, 1) < 0 && errno == EINTR) { }
        ::close(go);
    }
}

QString uriOf(const QJsonObject &params)
{
    return params.value(QStringLiteral("textDocument"))
            .toObject()
            .value(QStringLiteral("uri"))
            .toString();
}

qint64 versionOf(const QJsonObject &params)
{
    return qint64(params.value(QStringLiteral("textDocument"))
                          .toObject()
                          .value(QStringLiteral("version"))
                          .toDouble());
}

// One entry of contentChanges: the whole text, or a range and what replaces it.
void applyChange(TextDocument &text, const QJsonObject &change, PositionEncoding encoding)
{
    const QString replacement = change.value(QStringLiteral("text")).toString();
    TextRange range;
    if (!change.contains(QStringLiteral("range"))) {
        text.setText(replacement);
    } else if (readRange(change.value(QStringLiteral("range")), range)) {
        const qint64 start = text.offsetAt(range.start, encoding);
        qint64 end = text.offsetAt(range.end, encoding);
        // A client that does not end a line at a lone CR (Neovim, Emacs) means a later place
        // by a position after one; its rangeLength, where it sends one, says where the change
        // ends in any count of lines.
        const QJsonValue length = change.value(QStringLiteral("rangeLength"));
        if (length.isDouble() && length.toDouble() >= 0) {
            const qint64 counted = text.advance(start, qint64(length.toDouble()), encoding);
            const qint64 loneCr = firstLoneCarriageReturn(text.text(), start);
            if (counted != end && loneCr >= 0 && loneCr < qMax(counted, end))
                end = counted;
        }
        text.replace(start, qMax(start, end), replacement);
    }
}

} // namespace

OpenDocument *LanguageServer::document(const QJsonObject &params)
{
    const auto found = m_documents.find(uriOf(params));
    return found == m_documents.end() ? nullptr : found->second.get();
}

void LanguageServer::didOpen(const QJsonObject &params)
{
    const QJsonObject item = params.value(QStringLiteral("textDocument")).toObject();
    const QString uri = item.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty() || !item.value(QStringLiteral("text")).isString())
        return;
    std::unique_ptr<OpenDocument> &slot = m_documents[uri];
    slot = std::make_unique<OpenDocument>();
    OpenDocument &opened = *slot;
    opened.generation = m_nextGeneration++;
    opened.text.setText(item.value(QStringLiteral("text")).toString());
    opened.version = qint64(item.value(QStringLiteral("version")).toDouble());
    opened.checkDelay.setSingleShot(true);
    opened.checkDelay.setInterval(checkDelayMilliseconds);
    const quint64 generation = opened.generation;
    connect(&opened.checkDelay, &QTimer::timeout, this, [this, uri, generation] {
        const auto found = m_documents.find(uri);
        if (found != m_documents.end() && found->second->generation == generation)
            startCheck(uri, *found->second);
    });
    documentChanged(opened);
}

void LanguageServer::didChange(const QJsonObject &params)
{
    OpenDocument *changed = document(params);
    if (!changed)
        return;
    for (const QJsonValue &change : params.value(QStringLiteral("contentChanges")).toArray())
        applyChange(changed->text, change.toObject(), m_encoding);
    changed->version = versionOf(params);
    documentChanged(*changed);
}

void LanguageServer::didClose(const QJsonObject &params)
{
    const auto found = m_documents.find(uriOf(params));
    if (found == m_documents.end())
        return;
    for (const WaitingRequest &request : found->second->waitingRequests) {
        if (!m_pendingRequests.remove(JsonRpc::idKey(request.id)))
            continue;
        if (request.method == QLatin1String("textDocument/diagnostic"))
            reply(request.id,
                  QJsonObject { { QStringLiteral("kind"), QStringLiteral("full") },
                                { QStringLiteral("items"), QJsonArray() } });
        else
            reply(request.id, QJsonArray());
    }
    stopHovers(*found->second);
    const QString uri = found->first;
    m_documents.erase(found);
    releaseFreedMemory();
    // The editor keeps what was published until it is told there is nothing.
    if (!m_pulledDiagnostics)
        publish(uri, -1, "[]");
}

void LanguageServer::stopHovers(OpenDocument &document)
{
    for (const RunningHover &hover : document.runningHovers) {
        hover.cancelled->store(true, std::memory_order_relaxed);
        if (m_pendingRequests.remove(JsonRpc::idKey(hover.id)))
            replyError(hover.id, JsonRpc::ContentModified, QStringLiteral("The document changed"));
    }
    document.runningHovers.clear();
}

void LanguageServer::documentChanged(OpenDocument &document)
{
    stopHovers(document);
    document.hoverCache = std::make_shared<HoverCache>();
    document.checkDelay.start();
}

void LanguageServer::startCheck(const QString &uri, OpenDocument &document)
{
    if (document.checking)
        return; // checkDone() starts the next one
    document.checking = true;
    const TextDocument snapshot = document.text;
    const quint64 generation = document.generation;
    const qint64 version = document.version;
    const LintSettings settings = documentSettings(uri);
    const PositionEncoding encoding = m_encoding;
    // The findings' JSON is written into the message that publishes them.
    JsonEnvelope envelope;
    if (!m_pulledDiagnostics)
        envelope = { publishedHead(uri, version), "}}" };
    // The pool is destroyed, waiting for its tasks, before the server is.
    m_workers.start([=] {
        passCheckGate();
        TextDiagnosis diagnosis =
                diagnoseText(snapshot, settings.selection, encoding, settings.rules, envelope);
        // Moved: the findings are freed on the protocol's thread, before it gives the memory
        // back, and this thread keeps none of them.
        QMetaObject::invokeMethod(
                this,
                [=, diagnosis = std::move(diagnosis)]() mutable {
                    checkDone(uri, generation, version, std::move(diagnosis));
                },
                Qt::QueuedConnection);
    });
}

void LanguageServer::checkDone(const QString &uri, quint64 generation, qint64 version,
                               TextDiagnosis &&diagnosis)
{
    // Once what was found before and what is not kept are freed: a reading's own release of
    // memory (the DOM's) would otherwise pay for them, in the next hover.
    const auto release = qScopeGuard([&diagnosis] {
        diagnosis = TextDiagnosis();
        releaseFreedMemory();
    });
    const auto found = m_documents.find(uri);
    if (found == m_documents.end() || found->second->generation != generation)
        return; // closed since
    OpenDocument &checked = *found->second;
    checked.checking = false;
    if (version != checked.version) {
        // Changed since: what was found is old. Check again unless a pause is still awaited.
        if (!checked.checkDelay.isActive())
            startCheck(uri, checked);
        return;
    }
    checked.diagnosedVersion = version;
    checked.diagnostics = std::move(diagnosis.diagnostics);
    checked.firstLoneCr = diagnosis.firstLoneCr;
    if (!m_pulledDiagnostics)
        sendBody(diagnosis.json); // the whole message (startCheck())
    std::vector<WaitingRequest> waiting;
    waiting.swap(checked.waitingRequests);
    for (const WaitingRequest &request : waiting) {
        if (m_pendingRequests.remove(JsonRpc::idKey(request.id)))
            answerAfterCheck(request, uri, checked);
    }
}

QByteArray LanguageServer::publishedHead(const QString &uri, qint64 version)
{
    QByteArray params = QJsonDocument(QJsonObject { { QStringLiteral("uri"), uri } })
                                .toJson(QJsonDocument::Compact);
    params.chop(1);
    if (version >= 0)
        params += ",\"version\":" + QByteArray::number(version);
    return "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":"
            + params + ",\"diagnostics\":";
}

void LanguageServer::publish(const QString &uri, qint64 version, const QByteArray &diagnostics)
{
    // Written as text: the diagnostics are JSON already.
    sendBody(publishedHead(uri, version) + diagnostics + "}}");
}

} // namespace XmlLineBreaks
