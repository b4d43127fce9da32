/*
 * Finds each quoted TEXT value and writes its line feeds as &#xA;, leaving the rest of the text
 * alone.
 */
#include "literalrewrite.h"

#include <QRegularExpression>

QString literalRewriteTextValueLineFeeds(const QString &text)
{
    QString content = text;
    const QRegularExpression regex(QStringLiteral("(TEXT=['\"])([\\s\\S]*?)(['\"])"));
    // The iterator keeps matching the text as it was given, so the edits to content below do not
    // shift later matches.
    QRegularExpressionMatchIterator matches = regex.globalMatch(content);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString attributeValue = match.captured(2);
        attributeValue.replace(QLatin1Char('\n'), QLatin1String("&#xA;"), Qt::CaseSensitive);
        const QString replacement = match.captured(1) + attributeValue + match.captured(3);
        // Changes every copy of the matched text at once; a later identical match then finds
        // nothing left to replace.
        content.replace(match.captured(0), replacement, Qt::CaseSensitive);
    }
    return content;
}
