#ifndef SERVERCONFIGURATION_H
#define SERVERCONFIGURATION_H

#include "cli/configuration.h"
#include "lint/lintsettings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace XmlLineBreaks {

// What the language server checks a document with: the configuration file that applies to the
// document's path (as for --check), the editor's settings over it (initializationOptions and
// workspace/didChangeConfiguration, with the file's keys), and the command line over both.
class ServerConfiguration
{
public:
    ServerConfiguration(
            ConfigurationFinder::Source source = ConfigurationFinder::Source::Discovered,
            const QString &namedPath = QString(), const LintChoices &commandLine = LintChoices());

    // The workspace's folder, where the editor's [path:GLOB] sections start.
    void setRootUri(const QString &uri);
    // The editor's settings: an object of the file's keys, as such or under "xmllinebreaks";
    // null for none. The failure of a key that is not one the file takes.
    std::optional<Failure> setEditorSettings(const QJsonValue &settings, const QString &source);
    // The files may have changed: each is read again when next needed.
    void forgetFiles();

    // The settings of the document at the URI, and the failure of a configuration file that
    // cannot be taken (the document is then checked without it).
    LintSettings settingsFor(const QString &uri, std::optional<Failure> &failure);

private:
    std::mutex m_mutex; // the finder's cache, from the server's thread and the checks'
    ConfigurationFinder m_finder;
    LintChoices m_commandLine;
    Configuration m_editor;
};

// The client/registerCapability request's params that watch the configuration files, for a
// client that registers workspace/didChangeWatchedFiles dynamically.
QJsonObject watchedConfigurationFiles();

// The editor's settings as a configuration's keys.
QVector<ConfigurationKey> configurationKeysOf(const QJsonObject &settings);

} // namespace XmlLineBreaks

#endif // SERVERCONFIGURATION_H
