/*
 * Turns a finding into an insertion just before its start tag. The finding's code selects the
 * rules, its position leads through the excerpt to the tag, and the tag's line supplies the
 * indentation and line break of the new text. The given encoding serves both to read the finding's
 * position and to write the edit's.
 */
#include "lsp/suppressionedit.h"

#include "lint/rules.h"
#include "lint/suppressions.h"
#include "lsp/hoverexcerpt.h"

namespace XmlLineBreaks {

std::optional<PlacedEdit> suppressionEdit(const TextDocument &document,
                                          const PlacedDiagnostic &placed, PositionEncoding encoding)
{
    RuleSet rules;
    for (const RuleInfo &info : ruleTable) {
        // The loop goes on after a match, so rules that share a code are all named in the comment.
        if (info.code == placed.code && info.rule != Rule::ParseError)
            rules.insert(info.rule);
    }
    if (rules.isEmpty())
        return std::nullopt;
    // The finding stands in the value: the excerpt of that attribute finds its tag.
    const std::atomic<bool> never { false };
    const HoverExcerpt tag =
            hoverExcerpt(document.text(), document.offsetAt(placed.found.start, encoding), never);
    if (!tag.found)
        return std::nullopt;
    const QString &text = document.text();
    const TextPosition at = document.positionAt(tag.tagStart, encoding);
    const qint64 lineStart = document.lineStart(at.line);
    qint64 indentEnd = lineStart;
    while (indentEnd < tag.tagStart
           && (text.at(int(indentEnd)) == QLatin1Char(' ')
               || text.at(int(indentEnd)) == QLatin1Char('\t')))
        ++indentEnd;
    const QString indentation = text.mid(int(lineStart), int(indentEnd - lineStart));
    // The line's own end: a CR LF document stays one.
    const qint64 lineEnd = document.lineEnd(at.line);
    const bool crLf = lineEnd + 1 < text.size() && text.at(int(lineEnd)) == QLatin1Char('\r')
            && text.at(int(lineEnd + 1)) == QLatin1Char('\n');
    // An empty range inserts without replacing. The indentation already before the tag now
    // precedes the comment, so a copy follows the line break to indent the tag again.
    return PlacedEdit { { at, at },
                        suppressionComment(rules, SuppressionScope::NextTag)
                                + (crLf ? QStringLiteral("\r\n") : QStringLiteral("\n"))
                                + indentation };
}

} // namespace XmlLineBreaks
