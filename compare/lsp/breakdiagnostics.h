#ifndef BREAKDIAGNOSTICS_H
#define BREAKDIAGNOSTICS_H

#include "lspjson.h"
#include "readingsink.h"
#include "textdocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

// One finding of the check, placed in the editor's text.
struct PlacedDiagnostic
{
    TextRange range;
    QJsonObject diagnostic; // as publishDiagnostics sends it
    QJsonArray fixEdits; // the protocol's TextEdits of its safe fix; empty without one
    QString fixTitle;
};

// What the check finds in the text the editor holds: the same findings as --check on the bytes
// a reader would read (see editorTextBytes()), each placed in the text.
QVector<PlacedDiagnostic> diagnoseText(const TextDocument &document,
                                       const ReadingSelection &selection,
                                       PositionEncoding encoding);

#endif // BREAKDIAGNOSTICS_H
