#ifndef SAFEEDITS_H
#define SAFEEDITS_H

#include "lint/diagnostic.h"

#include <QByteArray>
#include <QVector>

#include <functional>

namespace XmlLineBreaks {

// Takes the next bytes of a document as it is made; false stops the making.
using ByteWriter = std::function<bool(const char *data, qint64 size)>;

// The document in bytes with the safe fixes of its diagnostics applied (their edits in the
// order of the file, none overlapping), every other byte as it was, given to write a piece at a
// time, so that the fixed document is never held whole. Diagnostics without a safe fix change
// nothing. False when write said to stop.
bool writeSafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics,
                    const ByteWriter &write);
// The same for the bytes from..to only, the diagnostics being those in them.
bool writeSafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics, qint64 from,
                    qint64 to, const ByteWriter &write);

// The same, held whole.
QByteArray applySafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics);

} // namespace XmlLineBreaks

#endif // SAFEEDITS_H
