/*
 * Works out the lint settings for each document from a configuration file, the editor's JSON
 * settings and the command line. The editor's JSON is flattened into configuration keys and
 * parsed, and it replaces the stored settings only if the parse succeeds. settingsFor() then finds
 * the file for a document's path, merges the choices, and applies the path sections on top. One
 * mutex guards the finder and the stored editor settings, since lookups and changes can come from
 * different threads.
 */
#include "lsp/serverconfiguration.h"

#include <QJsonArray>
#include <QUrl>

namespace XmlLineBreaks {

namespace {

const QLatin1String settingsSection("xmllinebreaks");

// A string, or an array of strings, as QSettings reads a value; anything else a value the
// reader refuses.
QVariant valueOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // What is neither string nor array becomes an int: true gives 1, and null or an object gives
    // 0.
    if (!value.isArray())
        return QVariant(value.toVariant().toInt());
    QStringList names;
    for (const QJsonValue &item : value.toArray()) {
        // One item that is no string turns the whole list into 0, so a partly valid list is not
        // taken in part.
        if (!item.isString())
            return QVariant(0);
        names.append(item.toString());
    }
    return names;
}

QString localPathOf(const QString &uri)
{
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

QVector<ConfigurationKey> configurationKeysOf(const QJsonObject &settings)
{
    QVector<ConfigurationKey> keys;
    for (auto entry = settings.begin(); entry != settings.end(); ++entry) {
        // Only one level is unfolded: { "a": { "b": "x" }, "c": "y" } gives key b in section a,
        // and key c with an empty section name. An object nested deeper goes to valueOf() as a
        // plain value.
        if (entry.value().isObject()) {
            const QJsonObject section = entry.value().toObject();
            for (auto key = section.begin(); key != section.end(); ++key)
                keys.append({ entry.key(), key.key(), valueOf(key.value()), 0 });
        } else {
            keys.append({ QString(), entry.key(), valueOf(entry.value()), 0 });
        }
    }
    return keys;
}

ServerConfiguration::ServerConfiguration(ConfigurationFinder::Source source,
                                         const QString &namedPath, const LintChoices &commandLine)
    : m_finder(source, namedPath), m_commandLine(commandLine)
{
}

void ServerConfiguration::setRootUri(const QString &uri)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_editor.folder = localPathOf(uri);
}

std::optional<Failure> ServerConfiguration::setEditorSettings(const QJsonValue &settings,
                                                              const QString &source)
{
    QJsonObject object = settings.toObject();
    if (object.value(settingsSection).isObject())
        object = object.value(settingsSection).toObject();
    Failure failure;
    std::optional<Configuration> read = settings.isNull() || settings.isUndefined()
            ? Configuration()
            : configurationFromKeys(configurationKeysOf(object), source, failure);
    // toObject() gives an empty object for a string, number or array, which could parse as no
    // settings at all, so such input is refused here.
    if (!settings.isNull() && !settings.isUndefined() && !settings.isObject()) {
        read.reset();
        failure = Failure { FailureKind::Configuration, QStringLiteral("not an object of keys"),
                            source };
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    const QString folder = m_editor.folder;
    // On failure the earlier settings stay in force.
    if (!read)
        return failure;
    m_editor = std::move(*read);
    // The parsed settings know nothing of the workspace, so the folder from setRootUri() is
    // carried over.
    m_editor.folder = folder;
    return std::nullopt;
}

void ServerConfiguration::forgetFiles()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finder.forget();
}

LintSettings ServerConfiguration::settingsFor(const QString &uri, std::optional<Failure> &failure)
{
    const QString path = localPathOf(uri);
    // Held to the end: file comes from the finder and is still read after the lookup, when
    // forgetFiles() must not run.
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A document that is no file (untitled) has no configuration file.
    const Configuration *file = path.isEmpty() ? nullptr : m_finder.forDocument(path, failure);
    Configuration editorOverFile;
    editorOverFile.choices = combinedChoices(file, m_editor.choices);
    LintSettings settings = lintSettingsFor(&editorOverFile, m_commandLine, path);
    // lintSettingsFor() was given the merged choices only, so the path sections follow here, the
    // file's before the editor's.
    if (file)
        applyPathSections(*file, path, settings);
    applyPathSections(m_editor, path, settings);
    return settings;
}

QJsonObject watchedConfigurationFiles()
{
    const QJsonObject watcher { { QStringLiteral("globPattern"),
                                  QStringLiteral("**/%1").arg(
                                          QLatin1String(configurationFileName)) } };
    const QJsonObject registration {
        { QStringLiteral("id"), QStringLiteral("xmllinebreaks-configuration-files") },
        { QStringLiteral("method"), QStringLiteral("workspace/didChangeWatchedFiles") },
        { QStringLiteral("registerOptions"),
          QJsonObject { { QStringLiteral("watchers"), QJsonArray { watcher } } } },
    };
    return QJsonObject { { QStringLiteral("registrations"), QJsonArray { registration } } };
}

} // namespace XmlLineBreaks
