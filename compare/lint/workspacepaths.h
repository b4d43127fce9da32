#ifndef WORKSPACEPATHS_H
#define WORKSPACEPATHS_H

#include <QString>

namespace XmlLineBreaks {

// The names that CI services take a file by: relative to the workspace, the folder that
// GITHUB_WORKSPACE names, or else the working folder, as a repository's paths are, without
// "./" or "..". A file outside that folder keeps its absolute path, which no annotation can
// be placed on; standard input ("-") and a name that is not a path of this file system (one
// that does not decode, shown with \xNN) stay as they are.
class WorkspacePaths
{
public:
    // The workspace from the environment and the working folder, read once.
    WorkspacePaths();
    // A given workspace and working folder, both absolute.
    WorkspacePaths(const QString &workspace, const QString &workingFolder);

    // The workspace, absolute, without a slash at the end (but for the root).
    QString base() const { return m_base; }
    // The file's name relative to the workspace; empty when it is not a path in it.
    QString relative(const QString &displayName) const;
    // The file's absolute, cleaned path.
    QString absolute(const QString &displayName) const;

private:
    QString m_base;
    QString m_workingFolder;
};

} // namespace XmlLineBreaks

#endif // WORKSPACEPATHS_H
