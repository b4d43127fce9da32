#ifndef EXPECTEDLINES_H
#define EXPECTEDLINES_H

#include <QString>

// Lines as the readings write them, for the tests' expectations. Values are given as they
// stand between the quotes, escaped as the debug stream escapes them.
namespace ExpectedLines {

inline QString report(const char *name, const char *label, const char *value)
{
    return QStringLiteral("\"%1\" %2 \"%3\"")
            .arg(QLatin1String(name), QLatin1String(label), QString::fromUtf8(value));
}

inline QString streamError(const char *errorString)
{
    return QStringLiteral("Error parsing XML with QXmlStreamReader: \"%1\"")
            .arg(QLatin1String(errorString));
}

} // namespace ExpectedLines

#endif // EXPECTEDLINES_H
