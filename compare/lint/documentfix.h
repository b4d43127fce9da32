#ifndef DOCUMENTFIX_H
#define DOCUMENTFIX_H

#include "core/failure.h"
#include "lint/breakfinder.h"
#include "lint/safeedits.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace XmlLineBreaks {

// How one --fix of a document went.
struct DocumentFix
{
    BreakSearch search; // the document's encoding, or the error that stopped the search
    qint64 fixed = 0; // the breaks written as references
    // Why what was written must be thrown away, besides a failed search: the verification's
    // refusal (NotFixed), or output saying to stop (CannotWrite, whose reason and file name
    // are the caller's, who knows its output).
    std::optional<Failure> failure;
};

// Finds the literal breaks of the document and writes it fixed to output as it is made, a batch
// of start tags at a time, so that neither the fixed document nor all of its findings are ever
// held whole. Each batch is verified (see FixVerifier) on other threads while the search goes
// on. Where nothing is found, nothing is written. Whatever was written counts only when the
// search did not fail, nothing was refused and no write failed: output must be a place that is
// thrown away otherwise (a temporary file). Breaks of rules not among rules, or suppressed in
// the document, are left as written.
DocumentFix fixDocument(const QByteArray &bytes, const ReadingSelection &selection,
                        const ByteWriter &output, const RuleSet &rules = RuleSet::defaults());

} // namespace XmlLineBreaks

#endif // DOCUMENTFIX_H
