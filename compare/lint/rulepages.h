#ifndef RULEPAGES_H
#define RULEPAGES_H

#include "lint/portrules.h"
#include "lint/rules.h"

#include <QString>

namespace XmlLineBreaks {

// Each rule's page, made of its row alone (its descriptions, help, fix and example), so that
// docs/rules.md, --explain and the SARIF log's help say the same: docs/rules.md is rulesPage()
// (tst_rulepages holds it to that, and writes it anew with XML_WRITE_RULES_PAGE=1).

// Where the command's documentation is read, README.md and docs/ as the source tree has them:
// the build's XML_DOCUMENTATION_URL, by default the installed documentation as a file: URL.
QString documentationUri();
// The rule's page: its section of docs/rules.md there.
QString rulePageUri(const RuleInfo &rule);

// The rule's page in Markdown, as rules.md has it and --explain prints it.
QString rulePageMarkdown(const RuleInfo &rule);
// The same as plain text: its descriptions and help, for the SARIF log's help text.
QString rulePageText(const RuleInfo &rule);

// The page of a cause of the port report, made of its row: what differs and what to do.
QString rulePageMarkdown(const PortRuleInfo &rule);
// The page of the rule or cause of that code or name, as --explain prints it; empty for none.
QString rulePageMarkdown(const QString &codeOrName);

// The whole of docs/rules.md.
QString rulesPage();

// The rule of that code or name ("XLB001", "xlb001", "literal-line-feed"), or null.
const RuleInfo *findRule(const QString &codeOrName);

} // namespace XmlLineBreaks

#endif // RULEPAGES_H
