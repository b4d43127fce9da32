#ifndef FIXVERIFICATION_H
#define FIXVERIFICATION_H

#include "breakfinder.h"

#include <QByteArray>
#include <QString>

// The document in bytes with the breaks of scan, a scan of it, written as character
// references in its own encoding: LF, CR LF and a lone CR as &#10; (what XML's end-of-line
// handling makes one line feed of), a tab as &#9;. Every other byte stays as it was.
QByteArray fixedDocument(const QByteArray &bytes, const LiteralBreakScan &scan);

// Whether fixed, the original with the breaks of scan (a scan of the original) written as
// references, may take the original's place: every byte outside the breaks is the original's
// and each break's place holds its reference; the check finds nothing more in the fixed start
// tags; and the stream reader reads each fixed value as the simple reader reads it in the
// original, its literal CR LF and CR as LF. An empty string when all that holds, else why not.
//
// The original parsed whole and only bytes inside the fixed start tags differ, so the fixed
// tags are read out of the document, after its prolog, not the whole fixed document again.
QString verifyFix(const QByteArray &original, const QByteArray &fixed, const LiteralBreakScan &scan,
                  const ReadingSelection &selection);

#endif // FIXVERIFICATION_H
