#include "lint/workspacepaths.h"

#include <QDir>
#include <QFileInfo>

namespace XmlLineBreaks {

namespace {

// A folder's absolute path as the working folder is given (getcwd() resolves links): the
// workspace's links resolved too, so that one is a prefix of the other where it should be.
QString resolvedFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

} // namespace

WorkspacePaths::WorkspacePaths()
    : WorkspacePaths(qEnvironmentVariable("GITHUB_WORKSPACE"), QDir::currentPath())
{
}

WorkspacePaths::WorkspacePaths(const QString &workspace, const QString &workingFolder)
    : m_workingFolder(QDir::cleanPath(workingFolder))
{
    m_base = workspace.isEmpty() ? m_workingFolder : resolvedFolder(workspace);
}

QString WorkspacePaths::absolute(const QString &displayName) const
{
    if (QDir::isAbsolutePath(displayName))
        return QDir::cleanPath(displayName);
    return QDir::cleanPath(m_workingFolder + QLatin1Char('/') + displayName);
}

QString WorkspacePaths::relative(const QString &displayName) const
{
    if (displayName.isEmpty() || displayName == QLatin1String("-"))
        return QString();
    const QString path = absolute(displayName);
    if (m_base == QLatin1String("/"))
        return path.mid(1);
    if (!path.startsWith(m_base) || path.size() <= m_base.size()
        || path.at(m_base.size()) != QLatin1Char('/'))
        return QString();
    return path.mid(m_base.size() + 1);
}

} // namespace XmlLineBreaks
