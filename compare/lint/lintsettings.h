#ifndef LINTSETTINGS_H
#define LINTSETTINGS_H

#include "lint/ruleset.h"
#include "src/readingselection.h"

namespace XmlLineBreaks {

// What one document is checked with: the elements and attributes, and the rules.
struct LintSettings
{
    ReadingSelection selection;
    RuleSet rules = RuleSet::defaults();
};

} // namespace XmlLineBreaks

#endif // LINTSETTINGS_H
