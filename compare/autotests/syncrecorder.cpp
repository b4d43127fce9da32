#include "syncrecorder.h"

#include <QMutex>

#include <atomic>
#include <cstdio>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> recording { false };

QMutex &callsMutex()
{
    static QMutex mutex;
    return mutex;
}

QVector<SyncRecorder::Call> &calls()
{
    static QVector<SyncRecorder::Call> recorded;
    return recorded;
}

QByteArray pathOfHandle(int handle)
{
    char path[4096];
    if (handle == AT_FDCWD)
        return ::getcwd(path, sizeof path) ? QByteArray(path) : QByteArray();
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(handle);
    const ssize_t size = ::readlink(link.constData(), path, sizeof path);
    return size > 0 ? QByteArray(path, int(size)) : QByteArray();
}

QByteArray pathAt(int folder, const char *name)
{
    return name[0] == '/' ? QByteArray(name) : pathOfHandle(folder) + '/' + name;
}

// Named before the call, while the names still stand for what the call is given.
void recordSync(int handle)
{
    if (!recording)
        return;
    const SyncRecorder::Call call { SyncRecorder::Call::Sync, pathOfHandle(handle), QByteArray() };
    QMutexLocker locker(&callsMutex());
    calls().append(call);
}

void recordRename(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (!recording)
        return;
    const SyncRecorder::Call call { SyncRecorder::Call::Rename, pathAt(fromFolder, from),
                                    pathAt(toFolder, to) };
    QMutexLocker locker(&callsMutex());
    calls().append(call);
}

// The C library's function of that name, the one past this executable's.
template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace SyncRecorder {

void start()
{
    QMutexLocker locker(&callsMutex());
    calls().clear();
    recording = true;
}

QVector<Call> stop()
{
    QMutexLocker locker(&callsMutex());
    recording = false;
    return calls();
}

} // namespace SyncRecorder

extern "C" {

int fsync(int handle)
{
    recordSync(handle);
    static const auto real = next<int (*)(int)>("fsync");
    return real(handle);
}

int fdatasync(int handle)
{
    recordSync(handle);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(handle);
}

int rename(const char *from, const char *to) noexcept
{
    recordRename(AT_FDCWD, from, AT_FDCWD, to);
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    recordRename(fromFolder, from, toFolder, to);
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
              unsigned int flags) noexcept
{
    recordRename(fromFolder, from, toFolder, to);
    static const auto real =
            next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

} // extern "C"
