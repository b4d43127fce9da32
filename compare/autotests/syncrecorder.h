#ifndef SYNCRECORDER_H
#define SYNCRECORDER_H

#include <QByteArray>
#include <QVector>

// The calls that put a file's content and its name on disk, as the code under test makes them,
// in order, each path as the system names it at the call. The test executable defines fsync(),
// fdatasync(), rename(), renameat() and renameat2() itself, so that the code linked into it
// calls them here; each passes the call on to the C library's.
namespace SyncRecorder {

struct Call
{
    enum Kind { Sync, Rename };
    Kind kind;
    QByteArray path; // what is synced, or renamed
    QByteArray to; // the new name
};

void start();
QVector<Call> stop();

} // namespace SyncRecorder

#endif // SYNCRECORDER_H
