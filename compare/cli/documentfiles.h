#ifndef DOCUMENTFILES_H
#define DOCUMENTFILES_H

#include <QString>
#include <QStringList>
#include <QVector>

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
    QStringList excludeGlobs; // files and folders left out, whatever else matches
};

// One document to read, or an entry that could not be listed.
struct DocumentFile
{
    QString path; // to open; "-" for standard input
    QString displayName; // as the user wrote it, joined with the path below a folder
    QString errorString; // why a folder could not be read; empty for a document
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::DocumentFile, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// The documents the FILE arguments name, in their order. A file is taken as it is named,
// whatever its extension; a folder is walked down, its chosen files sorted by their path
// below it. Folders whose name starts with a dot are left out, except where named, and a
// symbolic link to a folder is never followed, so that no walk loops; a folder that cannot
// be read is an entry with its error, in its place, and the walk goes on around it.
QVector<DocumentFile> listDocumentFiles(const QStringList &arguments,
                                        const DocumentFileFilter &filter);

} // namespace XmlLineBreaks

#endif // DOCUMENTFILES_H
