/*
 * Turns plain text into roff that prints as the same characters, and wraps it in font changes for
 * bold and italic.
 */
#include "generator/roff.h"

#include <QVector>

namespace XmlLineBreaks {

QString roffText(const QString &text)
{
    QString escaped;
    const QString joined = text.simplified();
    // Goes by code points, not UTF-16 units, so a surrogate pair gives one name: U+1F600 becomes
    // \[u1F600], and U+00E9, padded to four digits, \[u00E9].
    for (const uint c : joined.toUcs4()) {
        if (c == '\\')
            escaped += QLatin1String("\\e");
        else if (c == '-')
            escaped += QLatin1String("\\-");
        else if (c >= 0x80 || c < 0x20)
            escaped += QStringLiteral("\\[u%1]").arg(QString::number(c, 16).toUpper(), 4,
                                                     QLatin1Char('0'));
        else
            escaped += QChar(c);
    }
    // \& prints nothing but keeps the dot or quote from starting the line.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QLatin1String("\\&"));
    return escaped;
}

QString roffBold(const QString &text)
{
    return QLatin1String("\\fB") + roffText(text) + QLatin1String("\\fR");
}

QString roffItalic(const QString &text)
{
    return QLatin1String("\\fI") + roffText(text) + QLatin1String("\\fR");
}

} // namespace XmlLineBreaks
