/*
 * Reads the comments that turn rules off and writes such comments. parseSuppression() trims the
 * text, checks the prefix, takes the directive and then looks up each name listed before the
 * reason. suppressionComment() goes the other way, and its comma-separated codes are in the form
 * that the parser splits.
 */
#include "lint/suppressions.h"

#include <QRegularExpression>

namespace XmlLineBreaks {

namespace {

const QLatin1String directivePrefix("xmllinebreaks-disable");
const QLatin1String nextTagDirective("xmllinebreaks-disable-next-tag");
const QLatin1String fileDirective("xmllinebreaks-disable-file");

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
}

QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isXmlSpace(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isXmlSpace(text.back()))
        text.chop(1);
    return text;
}

} // namespace

std::optional<Suppression> parseSuppression(QStringView commentText)
{
    const QStringView text = trimmed(commentText);
    if (!text.startsWith(directivePrefix))
        return std::nullopt;
    // The directive runs to the first space or ';'.
    qsizetype end = 0;
    while (end < text.size() && !isXmlSpace(text.at(end)) && text.at(end) != QLatin1Char(';'))
        ++end;
    const QStringView directive = text.left(end);
    Suppression suppression;
    // The whole word must match, so a directive that merely begins with the prefix lands in the
    // last branch and returns with no rules and everyRule false, covering nothing.
    if (directive == nextTagDirective) {
        suppression.scope = SuppressionScope::NextTag;
    } else if (directive == fileDirective) {
        suppression.scope = SuppressionScope::File;
    } else {
        suppression.problem = QStringLiteral("unknown suppression '%1' (%2 or %3)")
                                      .arg(directive.toString(), nextTagDirective, fileDirective);
        return suppression;
    }
    QStringView rules = text.mid(end);
    // Cut before splitting, or the words of the reason would be taken for rule names.
    const qsizetype reason = rules.indexOf(QLatin1Char(';'));
    if (reason >= 0)
        rules = rules.left(reason);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList names = rules.toString().split(separators, Qt::SkipEmptyParts);
    // Taken from the names as written, not from those found: a comment with one misspelt name must
    // not turn every rule off.
    suppression.everyRule = names.isEmpty();
    for (const QString &name : names) {
        // A port report's code is known, and suppresses none of the check's rules: the port
        // report reads no suppression (docs/suppressions.md).
        if (const RuleInfo *info = findRule(name))
            suppression.rules.insert(info->rule);
        else if (!findPortRule(name))
            suppression.unknownNames.append(name);
    }
    return suppression;
}

QString suppressionComment(const RuleSet &rules, SuppressionScope scope)
{
    const QString directive =
            scope == SuppressionScope::File ? QString(fileDirective) : QString(nextTagDirective);
    const QStringList codes = rules.codes();
    // An empty set gives the bare directive, which parses back as every rule.
    if (codes.isEmpty())
        return QStringLiteral("<!-- %1 -->").arg(directive);
    return QStringLiteral("<!-- %1 %2 -->").arg(directive, codes.join(QLatin1String(", ")));
}

} // namespace XmlLineBreaks
