#ifndef MEMORYUSAGE_H
#define MEMORYUSAGE_H

#include <QtGlobal>

// This process's resident memory in KiB, as the kernel reports it in /proc/self/status;
// -1 when it cannot be read.
qint64 residentKiB(); // VmRSS: now
qint64 peakResidentKiB(); // VmHWM: the most since the process started

#endif // MEMORYUSAGE_H
