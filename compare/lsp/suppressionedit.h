#ifndef SUPPRESSIONEDIT_H
#define SUPPRESSIONEDIT_H

#include "lsp/breakdiagnostics.h"
#include "lsp/textdocument.h"

#include <optional>

namespace XmlLineBreaks {

// The edit that writes the comment turning the finding's rule off for its start tag
// (docs/suppressions.md) just before the tag, on a line of its own with the tag's line's
// indentation. None for a finding that is not in a start tag's attribute (a parse error).
std::optional<PlacedEdit> suppressionEdit(const TextDocument &document,
                                          const PlacedDiagnostic &placed,
                                          PositionEncoding encoding);

} // namespace XmlLineBreaks

#endif // SUPPRESSIONEDIT_H
