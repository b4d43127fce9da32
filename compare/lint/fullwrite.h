#ifndef FULLWRITE_H
#define FULLWRITE_H

#include <QtGlobal>

class QIODevice;

namespace XmlLineBreaks {

// Writes all size bytes to device, or fails with the device's reason. A file's write that is cut
// short (a full disk, the file size limit) returns the bytes it wrote and no error: only the
// next write of the rest fails, and says why.
bool writeFully(QIODevice &device, const char *data, qint64 size);

} // namespace XmlLineBreaks

#endif // FULLWRITE_H
