#ifndef SUPPRESSIONS_H
#define SUPPRESSIONS_H

#include "lint/ruleset.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace XmlLineBreaks {

// A comment that turns rules off in the document itself (docs/suppressions.md):
//   <!-- xmllinebreaks-disable-next-tag [RULE[, RULE]...] [; reason] -->
//   <!-- xmllinebreaks-disable-file [RULE[, RULE]...] [; reason] -->
// A RULE is a code (XLB004) or a name (literal-tab); none names every rule.
enum class SuppressionScope {
    NextTag, // the next start tag, whatever its element
    File, // the whole document; it stands before the first element
};

struct Suppression
{
    SuppressionScope scope = SuppressionScope::NextTag;
    bool everyRule = false; // no rule named
    RuleSet rules; // those named that are known
    QStringList unknownNames; // those named that name no rule, as written
    // Why the comment suppresses nothing whatever the document holds (a directive that is not
    // known); empty for one that is.
    QString problem;

    bool covers(Rule rule) const { return everyRule || rules.contains(rule); }
};

// The suppression that a comment's text (between "<!--" and "-->") writes; none when the text
// does not begin with the directives' "xmllinebreaks-disable" at all.
std::optional<Suppression> parseSuppression(QStringView commentText);

// The comment that suppresses the rules (every rule, where none is given) in the next start
// tag or in the file, for an editor to insert: "<!-- xmllinebreaks-disable-next-tag XLB004 -->".
QString suppressionComment(const RuleSet &rules,
                           SuppressionScope scope = SuppressionScope::NextTag);

} // namespace XmlLineBreaks

#endif // SUPPRESSIONS_H
