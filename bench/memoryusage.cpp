#include "memoryusage.h"

#include <QFile>

namespace {

qint64 statusFieldKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // readAll() reads on to the end although /proc files report a size of 0.
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // "VmHWM:     12345 kB"
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

} // namespace

qint64 residentKiB()
{
    return statusFieldKiB("VmRSS");
}

qint64 peakResidentKiB()
{
    return statusFieldKiB("VmHWM");
}
