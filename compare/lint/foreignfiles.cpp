#include "lint/foreignfiles.h"

#include "core/heldfolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

const ForeignLanguage foreignLanguages[] = {
    { QLatin1String("ts"), QLatin1String("TypeScript") },
};

const ForeignLanguage *languageOfName(const QString &displayName)
{
    const int dot = displayName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || displayName.indexOf(QLatin1Char('/'), dot) >= 0)
        return nullptr;
    const QStringView extension = QStringView(displayName).mid(dot + 1);
    // An ASCII extension is lowered in place, without a string of its own: most names.
    char lowered[8];
    const int size = int(extension.size());
    bool ascii = size <= int(sizeof lowered);
    for (int at = 0; ascii && at < size; ++at) {
        const ushort unit = extension.at(at).unicode();
        ascii = unit < 0x80;
        lowered[at] = char(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
    }
    const QString other = ascii ? QString() : extension.toString().toLower();
    for (const ForeignLanguage &language : foreignLanguages) {
        if (ascii ? QLatin1String(lowered, size) == language.extension
                  : other == language.extension)
            return &language;
    }
    return nullptr;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// The number of bytes of a byte-order mark at the start: UTF-8's, or UTF-16's in either order
// (UTF-32's begins with it, and its NULs are blank).
int byteOrderMarkSize(const char *bytes, qint64 size)
{
    const auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (size >= 3 && at(0) == 0xef && at(1) == 0xbb && at(2) == 0xbf)
        return 3;
    if (size >= 2 && ((at(0) == 0xfe && at(1) == 0xff) || (at(0) == 0xff && at(1) == 0xfe)))
        return 2;
    return 0;
}

// 1 where the open file begins, white space aside, with '<'; 0 where it does not, or holds
// nothing else; -1 where it cannot be read. The descriptor is closed.
int beginsWithTag(int fd)
{
    int result = 0;
    char buffer[4096];
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result = -1;
            break;
        }
        if (got == 0)
            break;
        qint64 i = first ? byteOrderMarkSize(buffer, got) : 0;
        first = false;
        while (i < got && isBlank(buffer[i]))
            ++i;
        if (i < got) {
            result = buffer[i] == '<' ? 1 : 0;
            break;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

QString foreignLanguageOf(const QString &path, const QString &displayName)
{
    const ForeignLanguage *language = languageOfName(displayName);
    if (!language)
        return QString();
    // Never waits on a FIFO nor takes a terminal; the check opens what it reads itself.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QString();
    }
    return beginsWithTag(fd) == 0 ? QString(language->name) : QString();
}

QString foreignLanguageAt(int folderHandle, const QByteArray &name, const QString &displayName)
{
    const ForeignLanguage *language = languageOfName(displayName);
    if (!language)
        return QString();
    struct stat status;
    QString error;
    const int fd = openRegularFileAt(folderHandle, name, status, error);
    if (fd < 0)
        return QString();
    return beginsWithTag(fd) == 0 ? QString(language->name) : QString();
}

} // namespace XmlLineBreaks
