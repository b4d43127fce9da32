// The configuration files and the editor's settings: read at initialize, watched where the
// client offers it, and each document checked with what applies to its path.

#include "lsp/languageserver.h"

#include <QJsonArray>

namespace XmlLineBreaks {

namespace {

constexpr int messageTypeError = 1; // window/showMessage's MessageType.Error

} // namespace

void LanguageServer::readClientConfiguration(const QJsonObject &initializeParams)
{
    const QJsonArray folders = initializeParams.value(QStringLiteral("workspaceFolders")).toArray();
    const QString root = folders.isEmpty()
            ? initializeParams.value(QStringLiteral("rootUri")).toString()
            : folders.first().toObject().value(QStringLiteral("uri")).toString();
    m_configuration->setRootUri(root);
    if (const std::optional<Failure> failure = m_configuration->setEditorSettings(
                initializeParams.value(QStringLiteral("initializationOptions")),
                QStringLiteral("initializationOptions")))
        showFailure(*failure);
    m_watchesFiles = initializeParams.value(QStringLiteral("capabilities"))
                             .toObject()
                             .value(QStringLiteral("workspace"))
                             .toObject()
                             .value(QStringLiteral("didChangeWatchedFiles"))
                             .toObject()
                             .value(QStringLiteral("dynamicRegistration"))
                             .toBool();
}

void LanguageServer::registerWatchedFiles()
{
    if (!m_watchesFiles)
        return;
    // The answer needs nothing of the server: a client that refuses still gets each file read
    // again when a setting changes.
    send(QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                       { QStringLiteral("id"), QStringLiteral("xmllinebreaks-watch") },
                       { QStringLiteral("method"), QStringLiteral("client/registerCapability") },
                       { QStringLiteral("params"), watchedConfigurationFiles() } });
}

void LanguageServer::configurationChanged(const QString &method, const QJsonObject &params)
{
    m_shownFailure.clear();
    if (method == QLatin1String("workspace/didChangeConfiguration")) {
        // A client that pulls its settings sends null here: what it had stays.
        const QJsonValue settings = params.value(QStringLiteral("settings"));
        if (!settings.isNull() && !settings.isUndefined()) {
            if (const std::optional<Failure> failure =
                        m_configuration->setEditorSettings(settings, QStringLiteral("settings")))
                showFailure(*failure);
        }
    }
    m_configuration->forgetFiles();
    // Every open document again, with what now applies.
    for (auto &entry : m_documents)
        documentChanged(*entry.second);
}

LintSettings LanguageServer::documentSettings(const QString &uri)
{
    // Without the client's word on changed files, each check reads them again.
    if (!m_watchesFiles)
        m_configuration->forgetFiles();
    std::optional<Failure> failure;
    const LintSettings settings = m_configuration->settingsFor(uri, failure);
    if (failure)
        showFailure(*failure);
    return settings;
}

void LanguageServer::showFailure(const Failure &failure)
{
    const QString text = failureText(failure).trimmed();
    if (text == m_shownFailure)
        return;
    m_shownFailure = text;
    send(QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                       { QStringLiteral("method"), QStringLiteral("window/showMessage") },
                       { QStringLiteral("params"),
                         QJsonObject { { QStringLiteral("type"), messageTypeError },
                                       { QStringLiteral("message"), text } } } });
}

} // namespace XmlLineBreaks
