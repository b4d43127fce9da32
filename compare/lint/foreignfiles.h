#ifndef FOREIGNFILES_H
#define FOREIGNFILES_H

#include <QByteArray>
#include <QLatin1String>
#include <QString>

namespace XmlLineBreaks {

// A language whose files share an XML-family extension, and so come with the documents from a
// folder or a hook's list of files: TypeScript's .ts, which Qt's translation files use too.
struct ForeignLanguage
{
    QLatin1String extension; // without the dot, in lower case; a file's matches whatever its case
    QLatin1String name;
};

// The language the file is written in, where its name (as shown) has one of their extensions
// and its first byte that is not white space, after any byte-order mark, is not the '<' that
// every XML document begins with (a NUL counts as white space, for UTF-16 and UTF-32); else an
// empty string. A file that cannot be read as a regular file is left to the check, which says
// why; one that is empty or all white space is not XML.
QString foreignLanguageOf(const QString &path, const QString &displayName);
// The same of the file of that name in a walk's folder (heldfolder.h), opened through it.
QString foreignLanguageAt(int folderHandle, const QByteArray &name, const QString &displayName);

} // namespace XmlLineBreaks

#endif // FOREIGNFILES_H
