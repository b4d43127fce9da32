#ifndef CLIENTSAFEEDITS_H
#define CLIENTSAFEEDITS_H

#include "lsp/breakdiagnostics.h"
#include "lsp/textdocument.h"

#include <QVector>

#include <optional>

namespace XmlLineBreaks {

// The protocol ends a line at a lone CR; Neovim and Emacs do not, and read every position after
// the first one on a later line than the server means. Before the first lone CR the two agree,
// and so does the end of the text (they clamp a line past their last to it). So an edit that
// reaches past the first lone CR is sent as one edit from where the first such edit starts
// (never after that CR) to the end of the text, its text the rest of the document with the
// edits applied. Neovim rewrites a CR in an edit's text as a line feed, so where the rest
// still holds a CR no edit is safe: there is none.
//
// edits: in the order of the text, none overlapping. firstLoneCr: the offset of the text's
// first lone CR, -1 without one.
std::optional<QVector<PlacedEdit>> clientSafeEdits(const TextDocument &document,
                                                   const QVector<PlacedEdit> &edits,
                                                   qint64 firstLoneCr, PositionEncoding encoding);

// The offset of the first CR from "from" on that no LF follows, or -1.
qint64 firstLoneCarriageReturn(const QString &text, qint64 from = 0);

} // namespace XmlLineBreaks

#endif // CLIENTSAFEEDITS_H
