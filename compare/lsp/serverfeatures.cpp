// What the editor asks about a document: the readings of an attribute, and the fixes.

#include "lsp/languageserver.h"

#include "lint/rules.h"
#include "lsp/breakhints.h"
#include "lsp/lspjson.h"
#include "lsp/suppressionedit.h"
#include "lsp/clientsafeedits.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>

namespace XmlLineBreaks {

namespace {

// The protocol's own kinds. Kinds are dotted paths, so suppressKind below counts as a sort of
// quick fix for a client that asks for "quickfix".
const QLatin1String quickFixKind("quickfix");
const QLatin1String fixAllKind("source.fixAll");
// A quick fix that keeps the break and turns its rule off for the tag.
const QLatin1String suppressKind("quickfix.suppress");

// Whether the client's context.only (absent: everything) takes actions of that kind.
bool wanted(const QJsonObject &params, const QString &kind)
{
    const QJsonValue only =
            params.value(QStringLiteral("context")).toObject().value(QStringLiteral("only"));
    if (!only.isArray())
        return true;
    // A listed kind takes itself and what lies under it: "quickfix" takes "quickfix.suppress", but
    // not the other way round. The added dot keeps "quick" from matching "quickfix". An empty list
    // takes nothing.
    for (const QJsonValue &value : only.toArray()) {
        const QString prefix = value.toString();
        if (kind == prefix || kind.startsWith(prefix + QLatin1Char('.')))
            return true;
    }
    return false;
}

// The fix-all action's title: what its fixes write, by the rules' groups ("literal break"),
// each once, in the order of the rules.
QString fixAllTitle()
{
    QStringList groups;
    for (const RuleInfo &info : ruleTable) {
        const QString group = info.group;
        // Rules without a replacement write nothing, so their groups stay out of the title.
        if (info.replacement.size() > 0 && !groups.contains(group))
            groups.append(group);
    }
    // Groups a, b and c give "every a, every b and every c": a comma goes before each middle
    // group, "and" before the last.
    QString every = QLatin1String("every ") + groups.value(0);
    for (int i = 1; i < groups.size(); ++i)
        every += (i + 1 < groups.size() ? QLatin1String(", every ") : QLatin1String(" and every "))
                + groups.at(i);
    return QStringLiteral("Write %1 as a character reference").arg(every);
}

// The client's context.diagnostics, each by its code and range, to look one up at once.
QSet<QString> listedKeys(const QJsonArray &listed)
{
    QSet<QString> keys;
    for (const QJsonValue &value : listed) {
        const QJsonObject diagnostic = value.toObject();
        TextRange range;
        if (readRange(diagnostic.value(QStringLiteral("range")), range))
            keys.insert(QStringLiteral("%1 %2:%3 %4:%5")
                                .arg(diagnostic.value(QStringLiteral("code")).toString())
                                .arg(range.start.line)
                                .arg(range.start.character)
                                .arg(range.end.line)
                                .arg(range.end.character));
    }
    return keys;
}

// Whether the client's context.diagnostics holds this one: its code at its range, or at the
// range of what was found.
bool isListed(const PlacedDiagnostic &placed, const QSet<QString> &listed)
{
    // codeActions() may ask this for every finding of a large document; with nothing listed, no
    // key strings are built.
    if (listed.isEmpty())
        return false;
    for (const TextRange &own : { placed.range, placed.found }) {
        if (listed.contains(QStringLiteral("%1 %2:%3 %4:%5")
                                    .arg(placed.code)
                                    .arg(own.start.line)
                                    .arg(own.start.character)
                                    .arg(own.end.line)
                                    .arg(own.end.character)))
            return true;
    }
    return false;
}

// What the check of the document's version found of its parse, for a hover that reads less.
DocumentParse documentParse(const OpenDocument &document, PositionEncoding encoding)
{
    DocumentParse parse;
    // Findings of another version say nothing certain about this text, so the parse keeps its
    // default state.
    if (document.diagnosedVersion != document.version)
        return parse;
    parse.state = DocumentParse::Parses;
    // Where the check stops, its error is the last finding (diagnoseText()).
    const int last = document.diagnostics.size() - 1;
    // No findings, or a last one with another code, means that the check read the document to its
    // end.
    if (last < 0 || document.diagnostics.code(last) != ruleInfo(Rule::ParseError).code)
        return parse;
    const PlacedDiagnostic placed = document.diagnostics.at(last, document.text, encoding);
    parse.state = DocumentParse::Fails;
    // Taken from what was found, not from the displayed range, which can start elsewhere.
    parse.offset = document.text.offsetAt(placed.found.start, encoding);
    parse.line = placed.found.start.line + 1;
    parse.message = placed.message;
    return parse;
}

QString uriOf(const QJsonObject &params)
{
    return params.value(QStringLiteral("textDocument"))
            .toObject()
            .value(QStringLiteral("uri"))
            .toString();
}

QString displayNameOf(const QString &uri)
{
    // A URI whose path ends in a slash has no file name; the whole URI is shown then.
    const QString name = QUrl(uri).fileName();
    return name.isEmpty() ? uri : name;
}

} // namespace

// Fills a query with all that the reading needs, runs attributeHover() on a worker, and has
// hoverDone() answer back on the server's thread. Until then the request is listed both with the
// document and in m_pendingRequests, so that stopHovers() can cancel and answer it when the text
// changes or the document closes.
void LanguageServer::hover(const QJsonValue &id, const QJsonObject &params)
{
    OpenDocument *hovered = document(params);
    HoverQuery query;
    if (!hovered || !readPosition(params.value(QStringLiteral("position")), query.position)) {
        replyError(id, JsonRpc::InvalidParams, QStringLiteral("No open document at that position"));
        return;
    }
    const QString uri = params.value(QStringLiteral("textDocument"))
                                .toObject()
                                .value(QStringLiteral("uri"))
                                .toString();
    query.document = hovered->text;
    query.encoding = m_encoding;
    query.displayName = displayNameOf(uri);
    // Where the private folder could not be made, the system's: the file is private still.
    query.temporaryFolder =
            m_temporaryFolder.isValid() ? m_temporaryFolder.path() : QDir::tempPath();
    // documentChanged() gives the document a new cache instead of emptying this one, so a worker
    // still reading older text keeps the cache that belongs to it.
    query.cache = hovered->hoverCache;
    query.parse = documentParse(*hovered, m_encoding);
    // One flag shared by the query and the document's list: stopHovers() sets it on the server's
    // thread while the worker holds the other end.
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    query.cancelled = cancelled;
    hovered->runningHovers.push_back({ id, cancelled });
    m_pendingRequests.insert(JsonRpc::idKey(id));
    // Copied by value because the document can be closed, and its object freed, before the worker
    // ends. hoverDone() looks it up again by URI and compares both.
    const quint64 generation = hovered->generation;
    const qint64 version = hovered->version;
    m_hoverWorkers.start([=] {
        const QJsonValue result = attributeHover(query);
        // Queued to the server's thread, so the worker itself never touches m_documents or
        // m_pendingRequests.
        QMetaObject::invokeMethod(
                this, [=] { hoverDone(id, uri, generation, version, result); },
                Qt::QueuedConnection);
    });
}

void LanguageServer::hoverDone(const QJsonValue &id, const QString &uri, quint64 generation,
                               qint64 version, const QJsonValue &result)
{
    // After the answer: giving the freed memory back takes a while on a large heap.
    const auto release = qScopeGuard([] { releaseFreedMemory(); });
    const auto found = m_documents.find(uri);
    if (found != m_documents.end()) {
        auto &running = found->second->runningHovers;
        // Done before the pending test below, so that a hover cancelled in the meantime leaves no
        // entry behind.
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [&](const RunningHover &hover) {
                                         return JsonRpc::idKey(hover.id) == JsonRpc::idKey(id);
                                     }),
                      running.end());
    }
    // Removing the id works as a claim on the answer: whoever takes it out replies, so a request
    // is not answered twice.
    if (!m_pendingRequests.remove(JsonRpc::idKey(id)))
        return; // cancelled, or answered when the document changed
    // The version alone is not enough: a document closed and opened again may start at version 1
    // once more, but it has a new generation.
    if (found == m_documents.end() || found->second->generation != generation
        || found->second->version != version) {
        replyError(id, JsonRpc::ContentModified, QStringLiteral("The document changed"));
        return;
    }
    reply(id, result);
}

void LanguageServer::codeAction(const QJsonValue &id, const QJsonObject &params)
{
    OpenDocument *asked = document(params);
    TextRange range;
    // Refused here, before any waiting, so that codeActions() can read the same range later
    // without testing it.
    if (!asked || !readRange(params.value(QStringLiteral("range")), range)) {
        replyError(id, JsonRpc::InvalidParams, QStringLiteral("No open document with that range"));
        return;
    }
    const QString uri = params.value(QStringLiteral("textDocument"))
                                .toObject()
                                .value(QStringLiteral("uri"))
                                .toString();
    afterCheck(id, QStringLiteral("textDocument/codeAction"), params);
}

// Answers at once if this version has been checked, otherwise parks the request with the document.
// checkDone() answers parked requests when a check matches the current version; if more typing
// makes that check stale, they wait for the next one. didClose() answers them with empty results.
void LanguageServer::afterCheck(const QJsonValue &id, const QString &method,
                                const QJsonObject &params)
{
    OpenDocument *asked = document(params);
    if (!asked) {
        replyError(id, JsonRpc::InvalidParams, QStringLiteral("No open document of that URI"));
        return;
    }
    const WaitingRequest request { id, params, method };
    if (asked->diagnosedVersion == asked->version) {
        answerAfterCheck(request, uriOf(params), *asked);
        return;
    }
    // The answer is made of this version's diagnostics, which are on their way.
    m_pendingRequests.insert(JsonRpc::idKey(id));
    asked->waitingRequests.push_back(request);
}

void LanguageServer::answerAfterCheck(const WaitingRequest &request, const QString &uri,
                                      const OpenDocument &document)
{
    if (request.method == QLatin1String("textDocument/diagnostic")) {
        replyDiagnostics(request.id, document, request.params);
    } else if (request.method == QLatin1String("textDocument/inlayHint")) {
        TextRange range;
        // With hints turned off, or a range that cannot be read, the client gets an empty list,
        // not an error.
        if (!m_inlayHints || !readRange(request.params.value(QStringLiteral("range")), range))
            reply(request.id, QJsonArray());
        else
            reply(request.id,
                  breakInlayHints(document.diagnostics, document.text, m_encoding, range));
    } else {
        // Any method not named above is taken for a code action, so a new kind of request passed
        // to afterCheck() needs its own branch here.
        reply(request.id, codeActions(uri, document, request.params));
    }
}

void LanguageServer::replyDiagnostics(const QJsonValue &id, const OpenDocument &document,
                                      const QJsonObject &params)
{
    // A version of the document the server holds names its findings: a reopened document
    // starts again with a new generation.
    const QString resultId =
            QStringLiteral("%1.%2").arg(document.generation).arg(document.diagnosedVersion);
    // Generation 7 checked at version 3 gives "7.3". A client that sends this id back gets a short
    // answer without the items.
    if (params.value(QStringLiteral("previousResultId")).toString() == resultId) {
        reply(id,
              QJsonObject { { QStringLiteral("kind"), QStringLiteral("unchanged") },
                            { QStringLiteral("resultId"), resultId } });
        return;
    }
    // Written as text, as the pushed diagnostics are.
    QByteArray idJson = QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only an array or an object, so the id is wrapped in an array and the
    // brackets are cut off: [5] gives 5, and a string id keeps its quotes and escapes.
    idJson = idJson.mid(1, idJson.size() - 2);
    // The result id is made of numbers and a dot, so it needs no JSON escaping.
    sendBody("{\"jsonrpc\":\"2.0\",\"id\":" + idJson
             + ",\"result\":{\"kind\":\"full\",\"resultId\":\"" + resultId.toLatin1()
             + "\",\"items\":" + diagnosticsJson(document.diagnostics, document.text, m_encoding)
             + "}}");
}

// Goes through all findings once, collecting quick fixes and suppressions for those at the asked
// range and the edits of every fix for the fix-all action. Quick fixes come first in the answer,
// then suppressions, then fix-all.
QJsonArray LanguageServer::codeActions(const QString &uri, const OpenDocument &document,
                                       const QJsonObject &params) const
{
    TextRange range;
    readRange(params.value(QStringLiteral("range")), range);
    const QSet<QString> listed = listedKeys(params.value(QStringLiteral("context"))
                                                    .toObject()
                                                    .value(QStringLiteral("diagnostics"))
                                                    .toArray());
    const auto safeEditsJson = [&](const QVector<PlacedEdit> &edits) {
        // clientSafeEdits() may give no edits at all. The array is then empty, and each caller
        // drops its action instead of offering one that does nothing.
        const std::optional<QVector<PlacedEdit>> safe =
                clientSafeEdits(document.text, edits, document.firstLoneCr, m_encoding);
        QJsonArray json;
        for (const PlacedEdit &edit : safe ? *safe : QVector<PlacedEdit>()) {
            json.append(QJsonObject { { QStringLiteral("range"), rangeJson(edit.range) },
                                      { QStringLiteral("newText"), edit.newText } });
        }
        return json;
    };
    QJsonArray actions;
    QJsonArray suppressions;
    QVector<PlacedEdit> allEdits;
    int withActions = 0;
    for (int i = 0; i < document.diagnostics.size(); ++i) {
        // Findings are stored as offsets, so this text must be the version they were found in; the
        // callers of answerAfterCheck() see to that by comparing versions first.
        const PlacedDiagnostic placed = document.diagnostics.at(i, document.text, m_encoding);
        // The limit counts findings, not actions, and a finding uses it up even if the client
        // wants none of its kinds.
        const bool here = withActions < maxFindingsWithActions
                && (touches(placed.range, range) || touches(placed.found, range)
                    || isListed(placed, listed));
        withActions += here ? 1 : 0;
        // Comes before the test for a fix, since a finding without a fix can still be turned off.
        if (here && wanted(params, suppressKind)) {
            const std::optional<PlacedEdit> comment =
                    suppressionEdit(document.text, placed, m_encoding);
            const QJsonArray edits = comment ? safeEditsJson({ *comment }) : QJsonArray();
            if (!edits.isEmpty()) {
                suppressions.append(QJsonObject {
                        { QStringLiteral("title"),
                          QStringLiteral("Turn %1 off for this tag").arg(placed.code) },
                        { QStringLiteral("kind"), suppressKind },
                        { QStringLiteral("diagnostics"), QJsonArray { placed.json() } },
                        { QStringLiteral("edit"), workspaceEdit(uri, document, edits) } });
            }
        }
        if (placed.fix.isEmpty())
            continue;
        // Added before the range and the limit are looked at: fix-all covers the whole document,
        // wherever the cursor is.
        allEdits += placed.fix;
        if (!wanted(params, quickFixKind) || !here)
            continue;
        const QJsonArray edits = safeEditsJson(placed.fix);
        if (edits.isEmpty())
            continue;
        actions.append(
                QJsonObject { { QStringLiteral("title"), placed.fixTitle() },
                              { QStringLiteral("kind"), quickFixKind },
                              { QStringLiteral("diagnostics"), QJsonArray { placed.json() } },
                              { QStringLiteral("isPreferred"), true },
                              { QStringLiteral("edit"), workspaceEdit(uri, document, edits) } });
    }
    // Held back until now so that no suppression stands before a real fix in the editor's menu.
    for (const QJsonValue &suppression : suppressions)
        actions.append(suppression);
    if (!allEdits.isEmpty() && wanted(params, fixAllKind)) {
        // All edits are passed together, so fix-all is offered for the set as a whole or left out.
        const QJsonArray edits = safeEditsJson(allEdits);
        static const QString title = fixAllTitle();
        if (!edits.isEmpty()) {
            actions.append(QJsonObject {
                    { QStringLiteral("title"), title },
                    { QStringLiteral("kind"), fixAllKind },
                    { QStringLiteral("edit"), workspaceEdit(uri, document, edits) } });
        }
    }
    return actions;
}

QJsonObject LanguageServer::workspaceEdit(const QString &uri, const OpenDocument &document,
                                          const QJsonArray &edits) const
{
    // The plain "changes" form maps the URI to its edits and has no place for a version, so it
    // serves clients without versioned edits.
    if (!m_versionedEdits)
        return QJsonObject { { QStringLiteral("changes"), QJsonObject { { uri, edits } } } };
    // With the version, the editor refuses the edit once the text has changed.
    const QJsonObject textDocument { { QStringLiteral("uri"), uri },
                                     { QStringLiteral("version"), double(document.version) } };
    return QJsonObject { { QStringLiteral("documentChanges"),
                           QJsonArray {
                                   QJsonObject { { QStringLiteral("textDocument"), textDocument },
                                                 { QStringLiteral("edits"), edits } } } } };
}

} // namespace XmlLineBreaks
