#ifndef DOCUMENTFILES_H
#define DOCUMENTFILES_H

#include "core/failure.h"
#include "core/heldfolder.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace XmlLineBreaks {

// The XML-family extensions a folder's files are chosen by, without the dot, in lower case:
// a file matches whatever the case of its own.
QStringList defaultDocumentExtensions();

// How the files of a folder are chosen. A glob without a slash is matched against a file's
// or folder's name, one with a slash against its path below the folder named on the command
// line; "*" and "?" do not cross a slash.
struct DocumentFileFilter
{
    QStringList extensions = defaultDocumentExtensions();
    QStringList includeGlobs; // when given, files matching one of them instead of the extensions
    QStringList excludeGlobs; // files and folders left out, whatever else matches; and files named
    bool gitIgnores = true; // in a git work tree, leave out what git ignores (gitignores.h)
};

// One document to read, or an entry that could not be listed.
struct DocumentFile
{
    DocumentFile() = default;
    DocumentFile(const QString &path, const QString &displayName,
                 const QString &errorString = QString(),
                 FailureKind errorKind = FailureKind::Unreadable)
        : path(path), displayName(displayName), errorString(errorString), errorKind(errorKind)
    {
    }

    QString path; // as named; "-" for standard input; below a folder, for the user to read
    QString displayName; // as the user wrote it, joined with the path below a folder
    QString errorString; // why a folder could not be read; empty for a document
    // What errorString is: also NothingToCheck (a folder without a document), or a Note, said
    // in its place: a file or a folder's documents left out, git's ignores not applied.
    FailureKind errorKind = FailureKind::Unreadable;
    // Found by a walk: the file is opened by its name in this folder, never by its path.
    std::shared_ptr<HeldFolder> folder;
    QByteArray name;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::DocumentFile, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// The documents the FILE arguments name, in their order. A file is taken as it is named,
// whatever its extension, unless an exclude glob leaves it out (a Note, as for a folder named
// that one matches); a folder is walked down, its chosen files sorted by their path below it.
// Folders whose name starts with a dot are left out, except where named, as is what git
// ignores (with gitIgnores). Below a named folder no symbolic link is followed, to a folder or
// to a file, and nothing but folders and regular files is taken: each folder is opened through
// its parent's descriptor and each file is to be opened through its folder's
// (DocumentFile::folder), so that nothing done to the tree meanwhile can lead the walk out of
// it. A folder that cannot be read is an entry with its error, in its place, and the walk goes
// on around it; so is what an in-place fix that was stopped left beside a chosen file
// (".NAME.XXXXXX"). A folder with no document is an entry of its own: NothingToCheck, or a
// Note where globs or git left its documents out.
QVector<DocumentFile> listDocumentFiles(const QStringList &arguments,
                                        const DocumentFileFilter &filter);

// A FILE as named: itself, or a Note where an exclude glob leaves it out. A glob
// without a slash is matched against each of the names of its path, one with a slash against
// each leading part of its path below the current folder ("gen/*" leaves out gen/a.xml, as a
// walk of "." would), so that a hook's list of files honours the globs a walk does.
DocumentFile namedDocumentFile(const QString &argument, const DocumentFileFilter &filter);

} // namespace XmlLineBreaks

#endif // DOCUMENTFILES_H
