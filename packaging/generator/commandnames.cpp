#include "generator/commandnames.h"

#include "core/commandname.h"

#include <QRegularExpression>

namespace XmlLineBreaks {

QStringList installedCommandNames()
{
    const QString name = QLatin1String(commandName);
    return { name, name + QLatin1String("-qt5"), name + QLatin1String("-qt6") };
}

QString firstSentence(const QString &description)
{
    // A full stop before a space ends it; one in "e.g." or "(.xml" does not stand before a
    // space and a capital.
    static const QRegularExpression end(QStringLiteral("\\.(?= [A-Z(])"));
    const QRegularExpressionMatch match = end.match(description);
    QString sentence = match.hasMatch() ? description.left(match.capturedStart() + 1) : description;
    return sentence.simplified();
}

} // namespace XmlLineBreaks
