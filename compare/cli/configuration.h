#ifndef CONFIGURATION_H
#define CONFIGURATION_H

#include "core/failure.h"
#include "core/heldfolder.h"
#include "lint/lintsettings.h"
#include "lint/ruleset.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace XmlLineBreaks {

// The name of the configuration file, looked for from a document's folder upward.
inline constexpr char configurationFileName[] = ".xmllinebreaks.ini";
// A configuration file larger than this is refused: it is read whole, and none needs more.
inline constexpr qint64 configurationFileBytes = 1 << 20;

// What a configuration (a file, the editor's settings) or the command line chooses for the
// check. A list that replaces is unset where not given; one that adds is empty.
struct LintChoices
{
    std::optional<QStringList> elements; // in place of every element
    std::optional<QStringList> attributes; // in place of every attribute
    QStringList ignoredElements;
    QStringList ignoredAttributes;
    std::optional<QStringList> include; // in place of the XML-family extensions
    QStringList exclude;
    std::optional<RuleSet> selected; // in place of the default rules
    RuleSet ignored;
};

// A section of a configuration for the documents whose path matches its glob.
struct PathSection
{
    QString glob; // below the configuration's folder; without a slash, a file's name
    QRegularExpression pattern; // the glob's, made once
    RuleSet ignored;
    QStringList ignoredElements;
    QStringList ignoredAttributes;
};

struct Configuration
{
    QString path; // the file; empty for settings that come from no file
    QString folder; // where its sections' globs start
    LintChoices choices;
    QVector<PathSection> paths;
};

// One key of a configuration, as its source read it: the section's name ("" for the top, or
// "path:GLOB"), the key, its value (a string or a list of strings) and its line, 0 if unknown.
struct ConfigurationKey
{
    QString section;
    QString key;
    QVariant value;
    int line = 0;
};

// The configuration that the keys write, or the failure of the first that is not one the
// command takes (an unknown section, key or rule, a bad value), naming source, line and key.
std::optional<Configuration> configurationFromKeys(const QVector<ConfigurationKey> &keys,
                                                   const QString &source, Failure &failure);

// The configuration file at path, read with QSettings, or why not.
std::optional<Configuration> readConfigurationFile(const QString &path, Failure &failure);

// The keys configurationFromKeys() takes, for messages and documentation.
QStringList configurationKeys();
QStringList pathSectionKeys();

// A document's settings: those of --check, then the configuration's choices, the command line's
// over them, then the configuration's sections that match the document's path.
LintSettings lintSettingsFor(const Configuration *configuration, const LintChoices &commandLine,
                             const QString &documentPath);

// Applies the configuration's sections that match the document's path below its folder.
void applyPathSections(const Configuration &configuration, const QString &documentPath,
                       LintSettings &settings);

// The choices of both, the command line's over the configuration's: for the folder walk's
// include and exclude.
LintChoices combinedChoices(const Configuration *configuration, const LintChoices &commandLine);

// Where the configuration files come from, and each one once read.
class ConfigurationFinder
{
public:
    enum class Source {
        Discovered, // the nearest .xmllinebreaks.ini from each document's folder upward
        Named, // one file for every document (--config FILE)
        None, // no file (--no-config)
    };

    explicit ConfigurationFinder(Source source = Source::Discovered,
                                 const QString &namedPath = QString());

    // The configuration for a document in folder, or null where there is none; null with
    // failure set where the one that applies cannot be read.
    const Configuration *forFolder(const QString &folder, std::optional<Failure> &failure);
    // The same for the document at path.
    const Configuration *forDocument(const QString &path, std::optional<Failure> &failure);
    // The same for a document that a walk found in folder (DocumentFile::folder), at path: each
    // folder of the walk is looked in through the descriptor the walk holds of it.
    const Configuration *forFoundDocument(const std::shared_ptr<HeldFolder> &folder,
                                          const QString &path, std::optional<Failure> &failure);
    // Each file read is read again when next asked for (it may have changed).
    void forget();

private:
    struct Found
    {
        std::shared_ptr<const Configuration> configuration;
        std::optional<Failure> failure;
    };
    template<typename Read>
    const Found &fileAt(const QString &path, Read &&read);
    // The file at path, read through folderHandle where it is not known yet.
    const Configuration *found(const QString &path, int folderHandle,
                               std::optional<Failure> &failure);
    // The nearest file from the folder start upward, opening each folder by its path; the
    // folders passed before it learn the answer too.
    const Configuration *discovered(const QString &start, QStringList passed,
                                    std::optional<Failure> &failure);

    Source m_source;
    QString m_namedPath;
    QHash<QString, QString> m_fileOfFolder; // a folder's nearest file; empty for none
    QHash<QString, Found> m_files;
};

} // namespace XmlLineBreaks

#endif // CONFIGURATION_H
