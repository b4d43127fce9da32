#ifndef SAFEEDITS_H
#define SAFEEDITS_H

#include "diagnostic.h"

#include <QByteArray>
#include <QVector>

// The document in bytes with the safe fixes of its diagnostics applied (their edits in the
// order of the file, none overlapping), every other byte as it was. Diagnostics without a safe
// fix change nothing.
QByteArray applySafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics);

#endif // SAFEEDITS_H
