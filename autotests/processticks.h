#ifndef PROCESSTICKS_H
#define PROCESSTICKS_H

#include <QtGlobal>

// CPU time (user and system) that the process has used so far, in clock ticks; -1 when it
// cannot be read. Unchanged over a while, it says that the process idles.
qint64 cpuTicks(qint64 pid);

#endif // PROCESSTICKS_H
