#include "lint/diagnostic.h"

#include <iterator>

namespace XmlLineBreaks {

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
    { Rule::LiteralBreakFromEntity, QLatin1String("XLB005"),
      QLatin1String("literal-break-from-entity"), Severity::Warning,
      QLatin1String("An entity referred to in an attribute value brings a literal line break or "
                    "tab, which reads as a space."),
      QLatin1String("Write &#10; (or &#9;) in the value in place of the reference. In the "
                    "entity, only &#38;#10; would keep it, and Qt's QXmlStreamReader rejects "
                    "that.") },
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

bool diagnosticEnd(const Diagnostic &diagnostic, qint64 &endLine, qint64 &endColumn)
{
    if (diagnostic.lineNumber <= 0 || diagnostic.columnNumber <= 0)
        return false;
    switch (diagnostic.rule) {
    case Rule::LiteralLineFeed:
    case Rule::LiteralCarriageReturnLineFeed:
    case Rule::LiteralCarriageReturn:
        endLine = diagnostic.lineNumber + 1;
        endColumn = 1;
        return true;
    case Rule::LiteralTab:
        endLine = diagnostic.lineNumber;
        endColumn = diagnostic.columnNumber + 1;
        return true;
    default: // a parse error, and findings not of a break
        break;
    }
    return false;
}

QString Diagnostic::message() const
{
    if (rule == Rule::LiteralBreakFromEntity) {
        const BreakWords *inner = wordsFor(entityBreak);
        const QString declared = entityDeclarationLine > 0
                ? QStringLiteral("declared at line %1").arg(entityDeclarationLine)
                : QStringLiteral("declared outside the document's own text");
        // A character reference in the entity's literal is expanded when it is declared, so
        // only an escaped one (&#38;#10;) would reach the value as a reference: Qt's stream
        // reader rejects that, so the advice is to write the reference in the value instead.
        const QString reference = replacementText(entityBreak);
        return QStringLiteral("literal %1 from entity %2 (%3) in attribute %4 of element %5: "
                              "conforming XML readers read it as a space; write %6 in the value "
                              "in place of the reference to keep it")
                .arg(inner ? inner->what : QLatin1String("break"), entityName, declared,
                     attributeName, elementName, reference);
    }
    const BreakWords *words = wordsFor(rule);
    if (!words)
        return detail;
    return QStringLiteral("literal %1 in attribute %2 of element %3: conforming XML readers read "
                          "it as a space; %4")
            .arg(words->what, attributeName, elementName, words->advice);
}

} // namespace XmlLineBreaks
