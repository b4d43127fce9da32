#include "diagnostic.h"

#include <iterator>

namespace {

// Every rule's code, name, severity and texts: the one place they are written.
const RuleInfo rules[] = {
    { Rule::LiteralLineFeed, QLatin1String("XLB001"), QLatin1String("literal-line-feed"),
      Severity::Warning,
      QLatin1String("A line feed written literally in an attribute value reads as a space."),
      QLatin1String("Write &#10; to keep the line break.") },
    { Rule::LiteralCarriageReturnLineFeed, QLatin1String("XLB002"), QLatin1String("literal-cr-lf"),
      Severity::Warning,
      QLatin1String("A CR LF line break written literally in an attribute value reads as a "
                    "space."),
      QLatin1String("Write &#10; to keep the line break.") },
    { Rule::LiteralCarriageReturn, QLatin1String("XLB003"),
      QLatin1String("literal-carriage-return"), Severity::Warning,
      QLatin1String("A carriage return written literally in an attribute value reads as a "
                    "space."),
      QLatin1String("Write &#10; for a line break (the fix writes this), or &#13; for a "
                    "carriage return.") },
    { Rule::LiteralTab, QLatin1String("XLB004"), QLatin1String("literal-tab"), Severity::Warning,
      QLatin1String("A tab written literally in an attribute value reads as a space."),
      QLatin1String("Write &#9; to keep the tab.") },
    { Rule::ParseError, QLatin1String("XLB900"), QLatin1String("parse-error"), Severity::Error,
      QLatin1String("The document is not well-formed, or its bytes cannot be read as its "
                    "encoding says."),
      QLatin1String("Mend the document where the reader stopped; nothing in it is checked "
                    "until it reads.") },
};

// What the message calls each break, and what it advises.
struct BreakWords
{
    Rule rule;
    QLatin1String what;
    QLatin1String advice;
    QLatin1String replacement;
};

const BreakWords breakWords[] = {
    { Rule::LiteralLineFeed, QLatin1String("line feed"),
      QLatin1String("write &#10; to keep the line break"), QLatin1String("&#10;") },
    { Rule::LiteralCarriageReturnLineFeed, QLatin1String("CR LF line break"),
      QLatin1String("write &#10; to keep the line break"), QLatin1String("&#10;") },
    // XML's end-of-line handling makes a line feed of a lone CR: that is what the author saw.
    { Rule::LiteralCarriageReturn, QLatin1String("carriage return"),
      QLatin1String("write &#10; for a line break, or &#13; for a carriage return"),
      QLatin1String("&#10;") },
    { Rule::LiteralTab, QLatin1String("tab"), QLatin1String("write &#9; to keep the tab"),
      QLatin1String("&#9;") },
};

const BreakWords *wordsFor(Rule rule)
{
    for (const BreakWords &words : breakWords) {
        if (words.rule == rule)
            return &words;
    }
    return nullptr;
}

} // namespace

const RuleInfo &ruleInfo(Rule rule)
{
    for (const RuleInfo &info : rules) {
        if (info.rule == rule)
            return info;
    }
    Q_UNREACHABLE();
    return rules[0];
}

QVector<RuleInfo> allRules()
{
    return QVector<RuleInfo>(std::begin(rules), std::end(rules));
}

QString replacementText(Rule rule)
{
    const BreakWords *words = wordsFor(rule);
    return words ? QString(words->replacement) : QString();
}

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        return QStringLiteral("note");
    }
    return QString();
}

QString Diagnostic::message() const
{
    const BreakWords *words = wordsFor(rule);
    if (!words)
        return detail;
    return QStringLiteral("literal %1 in attribute %2 of element %3: conforming XML readers read "
                          "it as a space; %4")
            .arg(words->what, attributeName, elementName, words->advice);
}
