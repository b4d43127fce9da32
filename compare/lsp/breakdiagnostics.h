#ifndef BREAKDIAGNOSTICS_H
#define BREAKDIAGNOSTICS_H

#include "lint/diagnostic.h"
#include "lint/ruleset.h"
#include "lsp/lspjson.h"
#include "lsp/textdocument.h"
#include "src/readingsink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// One edit of a fix, placed in the editor's text.
struct PlacedEdit
{
    TextRange range;
    QString newText;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::PlacedEdit, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// One finding of the check, placed in the editor's text. Kept for the code actions while its
// version is the editor's: small, its strings shared with the findings that say the same.
struct PlacedDiagnostic
{
    // Where the diagnostic stands: on one line, where a cursor can stand. For a line break, the
    // last character before it on its line (an empty range where the line is empty); otherwise
    // what was found.
    TextRange range;
    TextRange found; // what was found: a line break ends on the next line
    Severity severity = Severity::Warning;
    QString code;
    QString message;
    QVector<PlacedEdit> fix; // the edits of its safe fix; none without one

    // As publishDiagnostics and code actions send it.
    QJsonObject json() const;
    QString fixTitle() const;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::PlacedDiagnostic, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

struct TextDiagnosis
{
    QVector<PlacedDiagnostic> diagnostics; // in the order of the text
    QByteArray json; // the diagnostics as a JSON array, for publishDiagnostics
    qint64 firstLoneCr = -1; // the text's first lone CR (see clientSafeEdits()), or -1
};

// The diagnostics as the protocol's JSON array, each message escaped once by Qt's writer.
QByteArray diagnosticsJson(const QVector<PlacedDiagnostic> &diagnostics);

// What the check finds in the text the editor holds: the same findings as --check on the bytes
// a reader would read (see editorTextBytes()), each placed in the text.
TextDiagnosis diagnoseText(const TextDocument &document, const ReadingSelection &selection,
                           PositionEncoding encoding, const RuleSet &rules = RuleSet::defaults());

} // namespace XmlLineBreaks

#endif // BREAKDIAGNOSTICS_H
