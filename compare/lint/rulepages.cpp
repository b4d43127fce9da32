/*
 * Builds documentation text from the rows of the check's rule table and the port report's table. A
 * single rule's page is put together from small helpers that quote character references, show
 * carriage returns and word the fix; rulesPage() then strings the same pages together below two
 * linked tables. A lookup by code or name picks the row first and hands it to the overload for its
 * type. Nothing is stored between calls except a compiled pattern, so the functions need no order.
 */
#include "lint/rulepages.h"

#include "lint/diagnostic.h"

#include <QRegularExpression>

namespace XmlLineBreaks {

namespace {

// The section's anchor as GitHub makes it of the heading "XLB001 literal-line-feed".
QString anchorOf(const RuleInfo &rule)
{
    // The links in rulesPage() and rulePageUri() both come from here and must match the heading
    // that rulePageMarkdown() writes, "## code name".
    return QString(rule.code).toLower() + QLatin1Char('-') + rule.name;
}

// Prose with its character references as code: Markdown would read "&#10;" as the character.
QString markdownProse(const QString &text)
{
    // The optional second part takes an escaped reference whole: "&#38;#10;" becomes one code
    // span, where the first part alone would leave "#10;" outside it.
    static const QRegularExpression reference(QStringLiteral("(&#[0-9]+;(?:#[0-9]+;)?)"));
    QString prose = text;
    prose.replace(reference, QStringLiteral("`\\1`"));
    return prose;
}

// An example as a code block: a CR as ␍ (a CR LF then ends the line, as the reader sees it).
QString codeBlock(const QString &example)
{
    QString shown = example;
    // The pair goes first: were the lone CR replaced before it, "a\r\nb" would get its own line
    // end and keep the LF, showing an empty line between a and b.
    shown.replace(QLatin1String("\r\n"), QString(QChar(0x240D)) + QLatin1Char('\n'));
    shown.replace(QLatin1Char('\r'), QString(QChar(0x240D)) + QLatin1Char('\n'));
    return QLatin1String("```xml\n") + shown + QLatin1String("\n```\n");
}

QString fixSentence(const RuleInfo &rule)
{
    return rule.replacement.size() > 0
            ? QStringLiteral("`--fix` writes `%1` in its place.").arg(rule.replacement)
            : QStringLiteral("`--fix` leaves it alone: the author writes the fix.");
}

} // namespace

QString documentationUri()
{
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else.
    return QStringLiteral(XML_DOCUMENTATION_URL);
}

QString rulePageUri(const RuleInfo &rule)
{
    // The path brings its own leading slash, so the base is expected to end without one.
    return documentationUri() + QLatin1String("/docs/rules.md#") + anchorOf(rule);
}

QString rulePageMarkdown(const RuleInfo &rule)
{
    QString page = QStringLiteral("## %1 %2\n\n").arg(rule.code, rule.name);
    page += markdownProse(rule.shortDescription) + QLatin1String("\n\n");
    page += markdownProse(rule.fullDescription) + QLatin1String("\n\n");
    // One arg() call with several strings fills the markers in a single pass, so a percent sign
    // and digit within the help text would not be taken for a marker.
    page += QStringLiteral("Severity: %1. %2 %3\n")
                    .arg(severityName(rule.severity), markdownProse(rule.help), fixSentence(rule));
    // A row without an example gets neither block, and its page ends with the severity line.
    if (rule.example.size() > 0) {
        page += QLatin1String("\nReported:\n\n") + codeBlock(rule.example);
        page += QLatin1String("\nFixed:\n\n") + codeBlock(rule.fixedExample);
    }
    return page;
}

QString rulePageMarkdown(const PortRuleInfo &rule)
{
    QString page = QStringLiteral("## %1 %2\n\n").arg(rule.code, rule.name);
    page += QStringLiteral("Reported by `--port`: %1.\n\n").arg(rule.cause);
    page += QStringLiteral("Severity: %1.").arg(severityName(rule.severity));
    if (rule.advice.size() > 0) {
        // The table's advice starts in lower case and has no full stop, as it also serves within a
        // sentence. "write the attribute..." becomes "Write the attribute...", while advice that
        // starts with --fix now starts with a backtick, which toUpper() leaves as it is.
        QString advice = rule.advice;
        advice.replace(QLatin1String("--fix"), QLatin1String("`--fix`"));
        page += QLatin1Char(' ') + advice.left(1).toUpper() + advice.mid(1) + QLatin1Char('.');
    }
    return page + QLatin1Char('\n');
}

QString rulePageMarkdown(const QString &codeOrName)
{
    // The check's rules are asked first, so they would win if both tables held the same code or
    // name. The type of the row found selects the overload.
    if (const RuleInfo *rule = findRule(codeOrName))
        return rulePageMarkdown(*rule);
    if (const PortRuleInfo *rule = findPortRule(codeOrName))
        return rulePageMarkdown(*rule);
    return QString();
}

QString rulePageText(const RuleInfo &rule)
{
    // The texts go in as the row has them, with no code marks around character references.
    return QStringLiteral("%1\n\n%2\n\n%3")
            .arg(rule.shortDescription, rule.fullDescription, rule.help);
}

QString rulesPage()
{
    QString page = QStringLiteral(
            "# The rules of `--check`\n\n"
            "What each code that `xmllinebreaks-compare --check` reports finds, why readers\n"
            "read it so, an example and its fix. `xmllinebreaks-compare --explain CODE` prints\n"
            "a rule's section; the SARIF log links each rule here. This page is made of the\n"
            "rules' table (`compare/lint/rules.h`): `tst_rulepages` fails when the two differ,\n"
            "and `XML_WRITE_RULES_PAGE=1 build/compare/autotests/tst_rulepages` writes it anew.\n"
            "Back to [check-and-fix.md](check-and-fix.md).\n\n"
            "| Code | Rule | Severity | Fix |\n|---|---|---|---|\n");
    for (const RuleInfo &rule : ruleTable) {
        // A rule with an empty replacement, such as XLB005, shows "none" in the last column.
        page += QStringLiteral("| [`%1`](#%2) | `%3` | %4 | %5 |\n")
                        .arg(rule.code, anchorOf(rule), rule.name, severityName(rule.severity),
                             rule.replacement.size() > 0
                                     ? QStringLiteral("`%1`").arg(rule.replacement)
                                     : QStringLiteral("none"));
    }
    // Each page ends in one line break, as do the table's rows, so the one added here leaves a
    // blank line before the heading.
    for (const RuleInfo &rule : ruleTable)
        page += QLatin1Char('\n') + rulePageMarkdown(rule);
    page += QStringLiteral(
            "\n# The causes of `--port`\n\n"
            "Why a document reads differently on Qt 5 and Qt 6, as `xmllinebreaks-compare\n"
            "--port` reports it: the codes of the port report's table\n"
            "(`compare/lint/portrules.cpp`), which `--select`, `--ignore` and the configuration\n"
            "file take beside the check's. More on each in [port.md](port.md#causes).\n\n"
            "| Code | Cause | Severity |\n|---|---|---|\n");
    for (const PortRuleInfo &rule : allPortRules()) {
        page += QStringLiteral("| [`%1`](#%2) | `%3` | %4 |\n")
                        .arg(rule.code, QString(rule.code).toLower() + QLatin1Char('-') + rule.name,
                             rule.name, severityName(rule.severity));
    }
    for (const PortRuleInfo &rule : allPortRules())
        page += QLatin1Char('\n') + rulePageMarkdown(rule);
    return page;
}

const RuleInfo *findRule(const QString &codeOrName)
{
    for (const RuleInfo &rule : ruleTable) {
        // As in findPortRule(), case is ignored for codes but not for names. The pointer returned
        // is into ruleTable and stays valid throughout the run.
        if (codeOrName.compare(rule.code, Qt::CaseInsensitive) == 0 || codeOrName == rule.name)
            return &rule;
    }
    return nullptr;
}

} // namespace XmlLineBreaks
