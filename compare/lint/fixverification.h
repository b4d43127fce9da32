#ifndef FIXVERIFICATION_H
#define FIXVERIFICATION_H

#include "diagnostic.h"
#include "documentencoding.h"
#include "readingselection.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Whether fixed, the original with the safe edits of its diagnostics applied, may take the
// original's place. Each check catches a fault of its own:
// - every byte outside the edits is the original's and each edit's place holds its
//   replacement (an edit applied wrongly, bytes lost, added or changed anywhere, the prolog
//   included);
// - each fixed start tag still reads as one element (an edit that breaks a tag's syntax);
// - the check finds no literal break left in the fixed start tags (a replacement that does not
//   replace, a break the search missed in a fixed tag);
// - the stream reader reads each fixed value as the simple reader reads it in the original, its
//   literal CR LF and CR as LF (a reference that reads as something else).
// An empty string when all that holds, else why not. The diagnostics, in the order of the file,
// give each edit's start tag as their context; encoding is the original's.
//
// The original parsed whole and only bytes inside the fixed start tags differ, so the fixed
// tags are read out of the document, after its prolog, not the whole fixed document again.
QString verifyFix(const QByteArray &original, const QByteArray &fixed,
                  const QVector<Diagnostic> &diagnostics, const DocumentEncoding &encoding,
                  const ReadingSelection &selection);

#endif // FIXVERIFICATION_H
