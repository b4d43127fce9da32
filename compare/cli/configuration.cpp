#include "cli/configuration.h"

#include "core/heldfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <functional>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

const QLatin1String pathSectionPrefix("path:");

// The value as a list of names: QSettings reads "a, b" as a list, "a" as a string.
QStringList namesOf(const QVariant &value)
{
    QStringList names;
    const QStringList items = value.userType() == QMetaType::QStringList
            ? value.toStringList()
            : QStringList { value.toString() };
    for (const QString &item : items)
        names.append(item.trimmed());
    return names;
}

using KeyReader = std::function<QString(const QStringList &names, Configuration &configuration,
                                        PathSection *section)>;

struct KeyRow
{
    QLatin1String key;
    bool inPathSection; // a key of a [path:GLOB] section, else of the top
    KeyReader read; // an empty string, or why the value is not one it takes
};

QString readRules(const QStringList &names, RuleSet &rules, bool ignoring)
{
    const NamedRules named = namedRules(names);
    if (!named.unknown.isEmpty())
        return QStringLiteral("unknown rule '%1' (%2)")
                .arg(named.unknown, RuleSet::every().codes().join(QLatin1String(", ")));
    if (ignoring && named.rules.contains(Rule::ParseError))
        return QStringLiteral("%1 cannot be ignored: a document that does not parse is not "
                              "checked")
                .arg(ruleInfo(Rule::ParseError).code);
    rules.unite(named.rules);
    return QString();
}

const QVector<KeyRow> &keyRows()
{
    static const QVector<KeyRow> rows {
        { QLatin1String("elements"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.elements = names;
              return QString();
          } },
        { QLatin1String("attributes"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.attributes = names;
              return QString();
          } },
        { QLatin1String("ignore-elements"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.ignoredElements += names;
              return QString();
          } },
        { QLatin1String("ignore-attributes"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.ignoredAttributes += names;
              return QString();
          } },
        { QLatin1String("include"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.include = names;
              return QString();
          } },
        { QLatin1String("exclude"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              c.choices.exclude += names;
              return QString();
          } },
        { QLatin1String("select"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              RuleSet rules;
              const QString error = readRules(names, rules, false);
              c.choices.selected = rules;
              return error;
          } },
        { QLatin1String("ignore"), false,
          [](const QStringList &names, Configuration &c, PathSection *) {
              return readRules(names, c.choices.ignored, true);
          } },
        { QLatin1String("ignore"), true,
          [](const QStringList &names, Configuration &, PathSection *section) {
              return readRules(names, section->ignored, true);
          } },
        { QLatin1String("ignore-elements"), true,
          [](const QStringList &names, Configuration &, PathSection *section) {
              section->ignoredElements += names;
              return QString();
          } },
        { QLatin1String("ignore-attributes"), true,
          [](const QStringList &names, Configuration &, PathSection *section) {
              section->ignoredAttributes += names;
              return QString();
          } },
    };
    return rows;
}

QStringList keysOf(bool inPathSection)
{
    QStringList keys;
    for (const KeyRow &row : keyRows()) {
        if (row.inPathSection == inPathSection)
            keys.append(row.key);
    }
    return keys;
}

// The section a line opens, as QSettings names it (a backslash as a slash, [General] as the
// top), or nothing where the line opens none.
std::optional<QString> sectionOpened(const QString &line)
{
    if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QString section =
            line.mid(1, line.size() - 2).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        section.clear();
    return section;
}

// The line of the key in the section, for the message of one that QSettings read: QSettings
// gives no lines. Sections are named as QSettings names them, a backslash as a slash.
int lineOfKey(const QByteArray &text, const QString &section, const QString &key)
{
    QString current;
    int number = 0;
    for (const QByteArray &bytes : text.split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (const std::optional<QString> opened = sectionOpened(line)) {
            current = *opened;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && current == section && line.left(equals).trimmed() == key)
            return number;
    }
    return 0;
}

// The first key written a second time in its section (a section may be opened twice, and the
// top again as [General]): QSettings keeps one of them without a word, so the file would say
// two things and the command do one.
struct DuplicateKey
{
    QString section; // as ConfigurationKey's
    QString key;
    int firstLine = 0;
    int line = 0; // of the second
};

std::optional<DuplicateKey> findDuplicateKey(const QByteArray &text)
{
    QHash<QPair<QString, QString>, int> firstLines;
    QString current;
    int number = 0;
    for (const QByteArray &bytes : text.split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (const std::optional<QString> section = sectionOpened(line)) {
            current = *section;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QPair<QString, QString> key(current, line.left(equals).trimmed());
        const auto first = firstLines.constFind(key);
        if (first != firstLines.constEnd())
            return DuplicateKey { current, key.second, first.value(), number };
        firstLines.insert(key, number);
    }
    return std::nullopt;
}

QRegularExpression globExpression(const QString &glob)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob));
}

bool matchesSection(const PathSection &section, const QString &relativePath)
{
    const QString subject = section.glob.contains(QLatin1Char('/'))
            ? relativePath
            : relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
    return section.pattern.match(subject).hasMatch();
}

} // namespace

QStringList configurationKeys()
{
    return keysOf(false);
}

QStringList pathSectionKeys()
{
    return keysOf(true);
}

std::optional<Configuration> configurationFromKeys(const QVector<ConfigurationKey> &keys,
                                                   const QString &source, Failure &failure)
{
    Configuration configuration;
    const auto fail = [&](const ConfigurationKey &key, const QString &reason) {
        failure = Failure { FailureKind::Configuration, reason, source, key.line };
        return std::nullopt;
    };
    for (const ConfigurationKey &key : keys) {
        PathSection *section = nullptr;
        if (!key.section.isEmpty()) {
            if (!key.section.startsWith(pathSectionPrefix))
                return fail(key,
                            QStringLiteral("unknown section [%1] (a section is [path:GLOB])")
                                    .arg(key.section));
            const QString glob = key.section.mid(pathSectionPrefix.size()).trimmed();
            const QRegularExpression pattern = globExpression(glob);
            if (glob.isEmpty() || !pattern.isValid())
                return fail(key, QStringLiteral("section [%1]: not a glob").arg(key.section));
            for (PathSection &known : configuration.paths) {
                if (known.glob == glob)
                    section = &known;
            }
            if (!section) {
                configuration.paths.append({ glob, pattern, RuleSet(), {}, {} });
                section = &configuration.paths.last();
            }
        }
        const KeyRow *row = nullptr;
        for (const KeyRow &candidate : keyRows()) {
            if (candidate.key == key.key && candidate.inPathSection == (section != nullptr))
                row = &candidate;
        }
        if (!row)
            return fail(key,
                        QStringLiteral("unknown key '%1'%2 (%3)")
                                .arg(key.key,
                                     section ? QStringLiteral(" in section [%1]").arg(key.section)
                                             : QString(),
                                     keysOf(section != nullptr).join(QLatin1String(", "))));
        if (key.value.userType() != QMetaType::QString
            && key.value.userType() != QMetaType::QStringList)
            return fail(key,
                        QStringLiteral("key '%1' takes a name or a list of names").arg(key.key));
        const QStringList names = namesOf(key.value);
        if (names.contains(QString()))
            return fail(key, QStringLiteral("key '%1': an empty name").arg(key.key));
        const QString error = row->read(names, configuration, section);
        if (!error.isEmpty())
            return fail(key, QStringLiteral("key '%1': %2").arg(key.key, error));
    }
    return configuration;
}

namespace {

// The configuration in the file of handle, opened already as a regular file; path names it.
// It is read once, whole and bounded, for the lines of the keys, and QSettings reads a copy of
// those bytes, never the path: what is there by now may be another file, a FIFO or a link.
std::optional<Configuration> readOpenedConfiguration(int handle, const QString &path,
                                                     Failure &failure)
{
    const auto fail = [&](const QString &reason) {
        failure = Failure { FailureKind::Configuration, reason, path };
        return std::nullopt;
    };
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return fail(file.errorString());
    }
    const QByteArray text = file.read(configurationFileBytes + 1);
    if (text.size() > configurationFileBytes)
        return fail(QStringLiteral("larger than %1 bytes").arg(configurationFileBytes));
    file.close();

    QTemporaryFile copy(QDir::tempPath() + QLatin1String("/xmllinebreaks-config-XXXXXX.ini"));
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush())
        return fail(QStringLiteral("cannot copy it for QSettings: %1").arg(copy.errorString()));
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("not an INI file that QSettings reads (a section's name "
                                   "without its ']'?)"));
    if (const std::optional<DuplicateKey> duplicate = findDuplicateKey(text)) {
        failure = Failure {
            FailureKind::Configuration,
            QStringLiteral("key '%1'%2 given twice, first on line %3 (QSettings "
                           "would keep one of them)")
                    .arg(duplicate->key,
                         duplicate->section.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" in section [%1]").arg(duplicate->section))
                    .arg(duplicate->firstLine),
            path, duplicate->line
        };
        return std::nullopt;
    }
    QVector<ConfigurationKey> keys;
    for (const QString &name : settings.allKeys()) {
        // A section's name may hold slashes (a glob's): the key is what follows the last.
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        ConfigurationKey key;
        key.section = slash < 0 ? QString() : name.left(slash);
        key.key = name.mid(slash + 1);
        key.value = settings.value(name);
        key.line = lineOfKey(text, key.section, key.key);
        keys.append(key);
    }
    // In the file's order, so that the first error in it is the one reported.
    std::stable_sort(
            keys.begin(), keys.end(),
            [](const ConfigurationKey &a, const ConfigurationKey &b) { return a.line < b.line; });
    std::optional<Configuration> configuration = configurationFromKeys(keys, path, failure);
    if (configuration) {
        configuration->path = path;
        configuration->folder = QFileInfo(path).absolutePath();
    }
    return configuration;
}

// A file found in a folder: its name there, as named, and no link followed.
std::optional<Configuration> readFoundConfiguration(int folderHandle, const QString &path,
                                                    Failure &failure)
{
    struct stat status = {};
    QString error;
    const int handle = openRegularFileAt(folderHandle, configurationFileName, status, error);
    if (handle < 0) {
        struct stat named = {};
        if (::fstatat(folderHandle, configurationFileName, &named, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(named.st_mode))
            error += QLatin1String(" (--config takes the file it links to)");
        failure = Failure { FailureKind::Configuration, error, path };
        return std::nullopt;
    }
    return readOpenedConfiguration(handle, path, failure);
}

// Whether the folder holds an entry of the configuration file's name, whatever it is: one
// that is not a regular file is refused when it is read, not passed over.
bool holdsConfiguration(int folderHandle)
{
    struct stat status = {};
    return ::fstatat(folderHandle, configurationFileName, &status, AT_SYMLINK_NOFOLLOW) == 0
            || (errno != ENOENT && errno != ENOTDIR);
}

// The folder above folder, an absolute clean path, as QDir::cdUp() names it without asking
// the system whether it is there; false at the root.
bool toParentFolder(QString &folder)
{
    if (folder == QLatin1String("/"))
        return false;
    folder.truncate(qMax(1, folder.lastIndexOf(QLatin1Char('/'))));
    return true;
}

// A folder looked in by its path: opened as named (the links above it are the tree's), then
// only ever used through its descriptor. -1 where it cannot be, which is a folder without one.
int openFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
}

} // namespace

std::optional<Configuration> readConfigurationFile(const QString &path, Failure &failure)
{
    // A file the user names is taken as named, through a link too; never a FIFO or a device,
    // and never waited for.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        failure = Failure { FailureKind::Configuration,
                            QFileInfo(path).isSymLink() ? QStringLiteral("a link to no file")
                                                        : QStringLiteral("no such file"),
                            path };
        return std::nullopt;
    }
    struct stat status = {};
    QString error;
    const int handle = openRegularFileAt(AT_FDCWD, QFile::encodeName(target), status, error);
    if (handle < 0) {
        failure = Failure { FailureKind::Configuration, error, path };
        return std::nullopt;
    }
    return readOpenedConfiguration(handle, path, failure);
}

LintChoices combinedChoices(const Configuration *configuration, const LintChoices &commandLine)
{
    LintChoices combined = configuration ? configuration->choices : LintChoices();
    if (commandLine.elements)
        combined.elements = commandLine.elements;
    if (commandLine.attributes)
        combined.attributes = commandLine.attributes;
    if (commandLine.include)
        combined.include = commandLine.include;
    combined.ignoredElements += commandLine.ignoredElements;
    combined.ignoredAttributes += commandLine.ignoredAttributes;
    combined.exclude += commandLine.exclude;
    // The command line's --select stands for the whole choice of rules of each family it
    // names, the file's ignores of that family with it; its --ignore adds to whichever choice
    // that is.
    for (const RuleFamily family : ruleFamilies) {
        if (!commandLine.selected || !commandLine.selected->names(family))
            continue;
        RuleSet selected = combined.selected.value_or(RuleSet()).without(family);
        selected.unite(commandLine.selected->only(family));
        combined.selected = selected;
        combined.ignored = combined.ignored.without(family);
    }
    combined.ignored.unite(commandLine.ignored);
    return combined;
}

LintSettings lintSettingsFor(const Configuration *configuration, const LintChoices &commandLine,
                             const QString &documentPath)
{
    const LintChoices choices = combinedChoices(configuration, commandLine);
    LintSettings settings;
    ReadingSelection &selection = settings.selection;
    selection.allElements = !choices.elements;
    if (choices.elements)
        selection.elementNames = *choices.elements;
    selection.allAttributes = !choices.attributes;
    if (choices.attributes)
        selection.attributeNames = *choices.attributes;
    selection.ignoredElementNames = choices.ignoredElements;
    selection.ignoredAttributeNames = choices.ignoredAttributes;
    settings.rules = RuleSet::chosen(choices.selected, choices.ignored);
    if (configuration)
        applyPathSections(*configuration, documentPath, settings);
    selection.ignoredElementNames.removeDuplicates();
    selection.ignoredAttributeNames.removeDuplicates();
    return settings;
}

void applyPathSections(const Configuration &configuration, const QString &documentPath,
                       LintSettings &settings)
{
    if (configuration.paths.isEmpty())
        return;
    // Without a folder (an editor's settings with no workspace), the globs see the name alone.
    const QString relative = configuration.folder.isEmpty()
            ? QFileInfo(documentPath).fileName()
            : QDir(configuration.folder)
                      .relativeFilePath(QFileInfo(documentPath).absoluteFilePath());
    for (const PathSection &section : configuration.paths) {
        if (!matchesSection(section, relative))
            continue;
        settings.rules.subtract(section.ignored);
        settings.selection.ignoredElementNames += section.ignoredElements;
        settings.selection.ignoredAttributeNames += section.ignoredAttributes;
    }
    settings.selection.ignoredElementNames.removeDuplicates();
    settings.selection.ignoredAttributeNames.removeDuplicates();
}

ConfigurationFinder::ConfigurationFinder(Source source, const QString &namedPath)
    : m_source(source), m_namedPath(namedPath)
{
}

template<typename Read>
const ConfigurationFinder::Found &ConfigurationFinder::fileAt(const QString &path, Read &&read)
{
    auto known = m_files.find(path);
    if (known == m_files.end()) {
        Found found;
        Failure failure;
        if (std::optional<Configuration> configuration = read(failure))
            found.configuration = std::make_shared<const Configuration>(std::move(*configuration));
        else
            found.failure = failure;
        known = m_files.insert(path, found);
    }
    return known.value();
}

const Configuration *ConfigurationFinder::found(const QString &path, int folderHandle,
                                                std::optional<Failure> &failure)
{
    const Found &file = fileAt(
            path, [&](Failure &why) { return readFoundConfiguration(folderHandle, path, why); });
    failure = file.failure;
    return file.configuration.get();
}

const Configuration *ConfigurationFinder::forFolder(const QString &folder,
                                                    std::optional<Failure> &failure)
{
    if (m_source == Source::None)
        return nullptr;
    if (m_source == Source::Named) {
        const Found &file = fileAt(
                m_namedPath, [&](Failure &why) { return readConfigurationFile(m_namedPath, why); });
        failure = file.failure;
        return file.configuration.get();
    }
    return discovered(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), QStringList(),
                      failure);
}

const Configuration *ConfigurationFinder::discovered(const QString &start, QStringList passed,
                                                     std::optional<Failure> &failure)
{
    // Up to the root, the nearest first; every folder passed learns the answer. Each folder is
    // opened as named and its file read through it, no link followed.
    QString path;
    int folderHandle = -1;
    QDir dir(start);
    for (;;) {
        const QString here = dir.absolutePath();
        const auto cached = m_fileOfFolder.constFind(here);
        if (cached != m_fileOfFolder.constEnd()) {
            path = cached.value();
            break;
        }
        passed.append(here);
        folderHandle = openFolder(here);
        if (folderHandle >= 0 && holdsConfiguration(folderHandle)) {
            path = dir.filePath(QLatin1String(configurationFileName));
            break;
        }
        if (folderHandle >= 0)
            ::close(folderHandle);
        folderHandle = -1;
        if (!dir.cdUp())
            break;
    }
    for (const QString &folderPassed : qAsConst(passed))
        m_fileOfFolder.insert(folderPassed, path);
    const Configuration *configuration = nullptr;
    if (!path.isEmpty()) {
        // Read once: a cached answer names a file read already.
        configuration = found(path, folderHandle, failure);
    }
    if (folderHandle >= 0)
        ::close(folderHandle);
    return configuration;
}

const Configuration *ConfigurationFinder::forDocument(const QString &path,
                                                      std::optional<Failure> &failure)
{
    return forFolder(QFileInfo(path).absolutePath(), failure);
}

const Configuration *
ConfigurationFinder::forFoundDocument(const std::shared_ptr<HeldFolder> &folder,
                                      const QString &path, std::optional<Failure> &failure)
{
    if (m_source != Source::Discovered || !folder)
        return forDocument(path, failure);
    // The walk's folders up to the one named, each through the descriptor the walk holds;
    // above it, by path, as a FILE named on the command line. Below it their paths are only
    // names for the cache, taken apart as text: nothing is asked of the system by path.
    QString here = QDir::cleanPath(QFileInfo(path).absoluteFilePath() + QLatin1String("/.."));
    QStringList passed;
    for (HeldFolder *held = folder.get(); held; held = held->parent().get()) {
        const auto cached = m_fileOfFolder.constFind(here);
        if (cached != m_fileOfFolder.constEnd()) {
            // A copy: the insertions below may move the hash's entries.
            const QString file = cached.value();
            for (const QString &folderPassed : qAsConst(passed))
                m_fileOfFolder.insert(folderPassed, file);
            if (file.isEmpty())
                return nullptr;
            return found(file, -1, failure);
        }
        passed.append(here);
        // Where the walk's listing of the folder had no such file, the folder is not opened
        // again (nor every folder above it) to look.
        if (held->configurationEntry() == HeldFolder::ConfigurationEntry::Absent) {
            if (!toParentFolder(here))
                break;
            continue;
        }
        const HeldFolder::Hold hold = held->hold();
        if (!hold.isValid()) {
            failure = Failure { FailureKind::Configuration,
                                QStringLiteral("its folder cannot be looked in for %1: %2")
                                        .arg(QLatin1String(configurationFileName),
                                             hold.errorString()),
                                here };
            return nullptr;
        }
        if (holdsConfiguration(hold.handle())) {
            const QString file = QDir(here).filePath(QLatin1String(configurationFileName));
            for (const QString &folderPassed : qAsConst(passed))
                m_fileOfFolder.insert(folderPassed, file);
            return found(file, hold.handle(), failure);
        }
        if (!toParentFolder(here))
            break;
    }
    return discovered(here, passed, failure);
}

void ConfigurationFinder::forget()
{
    m_fileOfFolder.clear();
    m_files.clear();
}

} // namespace XmlLineBreaks
