#ifndef BREAKFINDER_H
#define BREAKFINDER_H

#include "lint/diagnostic.h"
#include "lint/ruleset.h"
#include "src/readingselection.h"
#include "text/documentencoding.h"

#include <QByteArray>

#include <functional>

class QXmlStreamReader;

namespace XmlLineBreaks {

struct BreakFinderOptions
{
    bool withPositions = true; // each finding's line and column (they cost a count of the lines)
    // Off for start tags read out of the document that declares their prefixes.
    bool namespaceProcessing = true;
    RuleSet rules = RuleSet::defaults(); // the rules reported; a parse error always is
    // Whether the document's suppression comments (lint/suppressions.h) count.
    bool suppressions = true;
    // For the fix: a break of a rule that is off or suppressed is delivered too, marked kept
    // and without a fix, so that the verification knows it stays as written.
    bool withKept = false;
    // Called at each start tag while the reader stands there, on the reader's thread: for a
    // caller that wants the reader's own attributes too, without a reading of its own.
    std::function<void(const QXmlStreamReader &)> startElementRead = {};
    // Called once the document's encoding is settled, before the first finding: for a caller
    // that shows each finding's line, without a reading of its own for the declaration.
    std::function<void(const DocumentEncoding &)> encodingSettled = {};
};

// How a search ended: the document's encoding, or the error that stopped it.
struct BreakSearch
{
    DocumentEncoding encoding;
    bool failed = false;
    // A parse error at the reader's own line and column; or, where the bytes cannot be mapped
    // (an encoding that cannot be loaded, start tags not found), one without a place.
    Diagnostic error;
};

// Gets each finding, in the order of the file; it copies what it keeps, so that a check that
// only writes its findings out makes no diagnostic of its own for each.
using DiagnosticHandler = std::function<void(const Diagnostic &)>;

// Every literal line feed, CR LF, lone CR or tab in a chosen attribute value of the document in
// bytes, as a diagnostic with its safe fix (the break written as a character reference in the
// document's own encoding). One QXmlStreamReader pass proves the document well-formed and says
// where each start tag ends; only the raw text of the start tags that the selection takes is
// then read, in the document's own code units. Elements are chosen by local name, as the
// stream reader compares them; attributes by the qualified name written in the tag, namespace
// declarations never. Start tags that come from an entity's replacement text are not in the
// file: a break in their values there is reported at the reference in content that brings them,
// without a fix. A document that does not parse still yields the findings before its error.
BreakSearch findLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                              const BreakFinderOptions &options, const DiagnosticHandler &found);

} // namespace XmlLineBreaks

#endif // BREAKFINDER_H
