#ifndef DIAGNOSTIC_H
#define DIAGNOSTIC_H

#include "lint/rules.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// What the check finds, as data: where, which rule, how severe, what to say, and the edits
// that fix it. --check writes diagnostics, --fix applies their safe edits; every other output
// (JSON, SARIF, an editor) is another view of the same data. What varies by rule is its row in
// ruleTable (lint/rules.h).

// Whether a fix may be applied without asking.
enum class Applicability {
    Safe, // --fix applies it: every reader then reads what the author typed
    None, // no automatic fix; the message says what to write
};

// One replacement of the document's bytes, in the document's own encoding.
struct TextEdit
{
    qint64 byteOffset = 0;
    qint64 byteLength = 0;
    QByteArray replacement;
    QString text; // the replacement as text, for outputs in an encoding of their own (JSON)
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::TextEdit, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

struct DiagnosticFix
{
    Applicability applicability = Applicability::None;
    QVector<TextEdit> edits; // in the order of the file, none overlapping
};

struct Diagnostic
{
    Rule rule = Rule::LiteralLineFeed;
    // From 1; 0 where unknown (an error the reader could not place). A column counts the
    // characters (Unicode code points) before it on its line, a tab as one, a byte order mark
    // as none; LF, CR LF and a lone CR each end one line.
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
    // The bytes found, in the file; both 0 for an error without a place in the bytes.
    qint64 byteOffset = 0;
    qint64 byteLength = 0;
    // The bytes of the start tag it stands in, from '<' to '>' (its context).
    qint64 contextOffset = 0;
    qint64 contextLength = 0;
    qint64 elementIndex = -1; // the element's place among all start tags, from 0
    QString elementName; // both qualified, as written
    QString attributeName;
    QString detail; // the reader's own words, for a parse error
    // For a break that an entity reference brings (the finding stands at the reference): the
    // entity, the line of its declaration (0 where it is not in the document's own bytes),
    // and the rule of the break in its replacement text.
    QString entityName;
    qint64 entityDeclarationLine = 0;
    Rule entityBreak = Rule::LiteralLineFeed;
    // Whether the element itself comes from the entity's replacement text (a reference in
    // content), the break standing in its start tag there.
    bool entityElement = false;
    DiagnosticFix fix;
    // A break that the fix leaves as written, its rule being off or suppressed there: given
    // only to the fix (BreakFinderOptions::withKept), never reported.
    bool kept = false;

    Severity severity() const { return ruleInfo(rule).severity; }
    QString code() const { return ruleInfo(rule).code; }
    // The one sentence the check writes after "warning: " (or "error: ").
    QString message() const;
    bool hasSafeFix() const { return fix.applicability == Applicability::Safe; }
};
// Its strings move with it, so a vector of diagnostics grows by moving its bytes.

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::Diagnostic, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// The text that the fix writes in place of that rule's characters (its row's replacement):
// "&#10;" for a line break, "&#9;" for a tab; empty for rules without a replacement.
QString replacementText(Rule rule);

// Where the diagnostic's bytes end, as a line and column, as its rule's extent says: after a
// line break the start of the next line, else one character on. False when its rule's findings
// have no such extent, or the diagnostic no place.
bool diagnosticEnd(const Diagnostic &diagnostic, qint64 &endLine, qint64 &endColumn);

// "warning", "error", "note": as compilers write them.
QString severityName(Severity severity);

} // namespace XmlLineBreaks

#endif // DIAGNOSTIC_H
