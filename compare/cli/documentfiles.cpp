#include "documentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

struct CompiledGlob
{
    QRegularExpression pattern;
    bool matchesPath = false; // a glob with a slash, matched against the path below the folder
};

QVector<CompiledGlob> compiled(const QStringList &globs)
{
    QVector<CompiledGlob> result;
    for (const QString &glob : globs) {
        result.append({ QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob)),
                        glob.contains(QLatin1Char('/')) });
    }
    return result;
}

bool matchesAny(const QVector<CompiledGlob> &globs, const QString &name, const QString &path)
{
    return std::any_of(globs.cbegin(), globs.cend(), [&](const CompiledGlob &glob) {
        return glob.pattern.match(glob.matchesPath ? path : name).hasMatch();
    });
}

// QDir lists an unreadable folder as empty; the walk must tell the two apart.
QString folderError(const QString &path)
{
    DIR *folder = opendir(QFile::encodeName(path).constData());
    if (!folder)
        return QString::fromLocal8Bit(std::strerror(errno));
    closedir(folder);
    return QString();
}

class FolderWalk
{
public:
    FolderWalk(const QString &argument, const DocumentFileFilter &filter)
        : m_root(argument),
          m_prefix(argument.endsWith(QLatin1Char('/')) ? argument : argument + QLatin1Char('/')),
          m_include(compiled(filter.includeGlobs)),
          m_exclude(compiled(filter.excludeGlobs))
    {
        for (const QString &extension : filter.extensions)
            m_extensions.append(extension.toLower());
    }

    QVector<DocumentFile> run()
    {
        walk(QString());
        std::sort(m_found.begin(), m_found.end(),
                  [](const Entry &a, const Entry &b) { return a.relativePath < b.relativePath; });
        QVector<DocumentFile> files;
        files.reserve(m_found.size());
        for (Entry &entry : m_found)
            files.append(std::move(entry.file));
        return files;
    }

private:
    struct Entry
    {
        QString relativePath;
        DocumentFile file;
    };

    void walk(const QString &relativeFolder)
    {
        const QString folderPath = m_prefix + relativeFolder;
        const QString error = folderError(folderPath);
        if (!error.isEmpty()) {
            const QString shown = relativeFolder.isEmpty() ? m_root : folderPath;
            m_found.append({ relativeFolder, { folderPath, shown, error } });
            return;
        }
        const QFileInfoList entries = QDir(folderPath)
                                              .entryInfoList(QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            const QString relativePath = relativeFolder + name;
            if (matchesAny(m_exclude, name, relativePath))
                continue;
            if (entry.isDir()) {
                if (!entry.isSymLink() && !name.startsWith(QLatin1Char('.')))
                    walk(relativePath + QLatin1Char('/'));
            } else if (isChosen(name, relativePath)) {
                m_found.append({ relativePath,
                                 { m_prefix + relativePath, m_prefix + relativePath, QString() } });
            }
        }
    }

    bool isChosen(const QString &name, const QString &relativePath) const
    {
        if (!m_include.isEmpty())
            return matchesAny(m_include, name, relativePath);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && m_extensions.contains(name.mid(dot + 1).toLower());
    }

    const QString m_root;
    const QString m_prefix;
    const QVector<CompiledGlob> m_include;
    const QVector<CompiledGlob> m_exclude;
    QStringList m_extensions;
    QVector<Entry> m_found;
};

} // namespace

QStringList defaultDocumentExtensions()
{
    return {
        // Qt's own
        QStringLiteral("qhcp"),
        QStringLiteral("qhp"),
        QStringLiteral("qrc"),
        QStringLiteral("ts"),
        QStringLiteral("ui"),
        // XML itself, its schemas, stylesheets and web pages
        QStringLiteral("rng"),
        QStringLiteral("wsdl"),
        QStringLiteral("xht"),
        QStringLiteral("xhtml"),
        QStringLiteral("xml"),
        QStringLiteral("xsd"),
        QStringLiteral("xsl"),
        QStringLiteral("xslt"),
        // graphics, maps and media
        QStringLiteral("dae"),
        QStringLiteral("gpx"),
        QStringLiteral("kml"),
        QStringLiteral("mml"),
        QStringLiteral("musicxml"),
        QStringLiteral("svg"),
        QStringLiteral("x3d"),
        QStringLiteral("xspf"),
        // translations, documents and feeds
        QStringLiteral("atom"),
        QStringLiteral("dbk"),
        QStringLiteral("fodg"),
        QStringLiteral("fodp"),
        QStringLiteral("fods"),
        QStringLiteral("fodt"),
        QStringLiteral("opml"),
        QStringLiteral("rss"),
        QStringLiteral("xbel"),
        QStringLiteral("xlf"),
        QStringLiteral("xliff"),
        // user interfaces, settings and builds of other toolkits
        QStringLiteral("csproj"),
        QStringLiteral("glade"),
        QStringLiteral("kcfg"),
        QStringLiteral("nuspec"),
        QStringLiteral("plist"),
        QStringLiteral("resx"),
        QStringLiteral("storyboard"),
        QStringLiteral("vcxproj"),
        QStringLiteral("wxs"),
        QStringLiteral("xaml"),
        QStringLiteral("xib"),
    };
}

QVector<DocumentFile> listDocumentFiles(const QStringList &arguments,
                                        const DocumentFileFilter &filter)
{
    QVector<DocumentFile> files;
    for (const QString &argument : arguments) {
        if (argument != QLatin1String("-") && QFileInfo(argument).isDir())
            files.append(FolderWalk(argument, filter).run());
        else
            files.append({ argument, argument, QString() });
    }
    return files;
}
