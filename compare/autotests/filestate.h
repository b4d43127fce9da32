#ifndef FILESTATE_H
#define FILESTATE_H

#include <QByteArray>
#include <QString>

// What a file is after an in-place fix: its content, owner, mode, ACL and one extended
// attribute.
struct FileState
{
    QByteArray bytes; // a regular file's only
    uint uid = 0;
    uint gid = 0;
    uint mode = 0; // the permission bits and set-user-ID, set-group-ID, sticky
    QString acl; // the access ACL, short and with numeric ids ("u::rw-,g::r--,o::---")
    QByteArray attribute; // the value of user.x, empty without one
};

FileState fileState(const QByteArray &nativePath, bool followLinks);

// Sets the access ACL of a file, or the default ACL of a folder, from its short text form.
bool setAclText(const QByteArray &nativePath, const char *text, bool folderDefault);

bool writeFile(const QString &path, const QByteArray &bytes);

#endif // FILESTATE_H
