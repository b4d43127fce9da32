#ifndef BREAKDIAGNOSTICS_H
#define BREAKDIAGNOSTICS_H

#include "lint/diagnostic.h"
#include "lint/ruleset.h"
#include "lsp/lspjson.h"
#include "lsp/placeddiagnostics.h"
#include "lsp/textdocument.h"
#include "src/readingsink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// What the JSON array of the diagnostics is written between: the message that sends them, so
// that its megabytes are written once and never copied into it.
struct JsonEnvelope
{
    QByteArray before;
    QByteArray after;
};

struct TextDiagnosis
{
    PlacedDiagnostics diagnostics; // in the order of the text
    QByteArray json; // the diagnostics as a JSON array in its envelope, for publishDiagnostics
    qint64 firstLoneCr = -1; // the text's first lone CR (see clientSafeEdits()), or -1
};

// The diagnostics of the document's version as the protocol's JSON array, each message escaped
// once by Qt's writer.
QByteArray diagnosticsJson(const PlacedDiagnostics &diagnostics, const TextDocument &document,
                           PositionEncoding encoding);

// What the check finds in the text the editor holds: the same findings as --check on the bytes
// a reader would read (see editorTextBytes()), each placed in the text.
TextDiagnosis diagnoseText(const TextDocument &document, const ReadingSelection &selection,
                           PositionEncoding encoding, const RuleSet &rules = RuleSet::defaults(),
                           const JsonEnvelope &envelope = {});

} // namespace XmlLineBreaks

#endif // BREAKDIAGNOSTICS_H
