#include "filestate.h"

#include <QFile>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

FileState fileState(const QByteArray &nativePath, bool followLinks)
{
    FileState state;
    struct stat status = {};
    const int looked = followLinks ? ::stat(nativePath.constData(), &status)
                                   : ::lstat(nativePath.constData(), &status);
    if (looked != 0)
        return state;
    state.uid = status.st_uid;
    state.gid = status.st_gid;
    state.mode = status.st_mode & 07777;
    if (S_ISREG(status.st_mode)) {
        QFile file(QFile::decodeName(nativePath));
        if (file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
    }
    if (acl_t acl = ::acl_get_file(nativePath.constData(), ACL_TYPE_ACCESS)) {
        if (char *text = ::acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS)) {
            state.acl = QString::fromLatin1(text);
            ::acl_free(text);
        }
        ::acl_free(acl);
    }
    char value[256];
    const ssize_t size = followLinks
            ? ::getxattr(nativePath.constData(), "user.x", value, sizeof value)
            : ::lgetxattr(nativePath.constData(), "user.x", value, sizeof value);
    if (size > 0)
        state.attribute = QByteArray(value, int(size));
    return state;
}

bool setAclText(const QByteArray &nativePath, const char *text, bool folderDefault)
{
    acl_t acl = ::acl_from_text(text);
    if (!acl)
        return false;
    const int set = ::acl_set_file(nativePath.constData(),
                                   folderDefault ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, acl);
    ::acl_free(acl);
    return set == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}
