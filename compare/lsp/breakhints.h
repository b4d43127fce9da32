#ifndef BREAKHINTS_H
#define BREAKHINTS_H

#include "lsp/breakdiagnostics.h"
#include "lsp/lspjson.h"
#include "lsp/placeddiagnostics.h"
#include "lsp/textdocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

namespace XmlLineBreaks {

// Whether the client asked for inlay hints: initializationOptions.inlayHints is true. They are
// off otherwise, as an editor that shows every hint it is given would clutter each value.
bool inlayHintsAsked(const QJsonObject &initializeParams);
// The params without that key, for the configuration's keys, which know no other.
QJsonObject withoutInlayHintsOption(QJsonObject initializeParams);

// An inlay hint at each literal break in the range, where it stands: what the readers make of
// it ("read as a space"), the finding's message as its tooltip. The document is the version
// the diagnostics were found in.
QJsonArray breakInlayHints(const PlacedDiagnostics &diagnostics, const TextDocument &document,
                           PositionEncoding encoding, const TextRange &range);

} // namespace XmlLineBreaks

#endif // BREAKHINTS_H
