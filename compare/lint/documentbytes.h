#ifndef DOCUMENTBYTES_H
#define DOCUMENTBYTES_H

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace XmlLineBreaks {

// The most bytes of a document that the check and the fix hold: Qt 5 holds at most 2 GiB in one
// byte array, Qt 6 as much as memory does.
qint64 largestDocument();

// The whole content of an open file, or why not: its system error, or a file too large for
// largestDocument(), said as such before anything is read.
bool readDocumentBytes(QFileDevice &file, QByteArray &bytes, QString &error);
// The same of an open regular file's descriptor, size bytes long as fstat() told, read from
// where it is straight into bytes: one read() for the bytes and one for the end. The
// descriptor stays open. bytes keeps its capacity where it has enough: a caller may reuse it.
bool readDocumentBytes(int handle, qint64 size, QByteArray &bytes, QString &error);

} // namespace XmlLineBreaks

#endif // DOCUMENTBYTES_H
