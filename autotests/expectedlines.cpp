#include "expectedlines.h"

namespace ExpectedLines {

QString header(Reading reading)
{
    switch (reading) {
    case Reading::Preprocessed:
        return QStringLiteral("\nParsing preprocessed XML with QXmlStreamReader:");
    case Reading::Replacement:
        return QStringLiteral("\nParsing with QXmlStreamReader (newline replacement only):");
    case Reading::Plain:
        return QStringLiteral("\nParsing with QXmlStreamReader:");
    case Reading::Simple:
        return QStringLiteral("\nParsing with QXmlSimpleReader:");
    case Reading::Dom: // not one of the program's readings
        break;
    }
    return QString();
}

QString openFailure(Reading reading)
{
    switch (reading) {
    case Reading::Preprocessed:
        return QStringLiteral("Failed to open file for preprocessing.");
    case Reading::Replacement:
    case Reading::Plain:
        return QStringLiteral("Failed to open file with QXmlStreamReader.");
    case Reading::Simple:
        return QStringLiteral("Failed to open file with QXmlSimpleReader.");
    case Reading::Dom: // not one of the program's readings
        break;
    }
    return QString();
}

QString readFailure(Reading reading)
{
    switch (reading) {
    case Reading::Preprocessed:
        return QStringLiteral("Failed to read file for preprocessing.");
    case Reading::Replacement:
    case Reading::Plain:
        return QStringLiteral("Failed to read file with QXmlStreamReader.");
    case Reading::Simple:
        return QStringLiteral("Failed to read file with QXmlSimpleReader.");
    case Reading::Dom: // not one of the program's readings
        break;
    }
    return QString();
}

QString outOfMemory(Reading reading)
{
    switch (reading) {
    case Reading::Preprocessed:
        return QStringLiteral("Out of memory for preprocessing.");
    case Reading::Replacement:
    case Reading::Plain:
        return QStringLiteral("Out of memory parsing XML with QXmlStreamReader.");
    case Reading::Simple:
        return QStringLiteral("Out of memory parsing XML with QXmlSimpleReader.");
    case Reading::Dom: // not one of the program's readings
        break;
    }
    return QString();
}

QString label(Reading reading)
{
    return reading == Reading::Replacement ? QStringLiteral("TEXT attribute (processed):")
                                           : QStringLiteral("TEXT attribute:");
}

QString report(Reading reading, const char *elementName, const QString &value)
{
    return quoted(QLatin1String(elementName)) + QLatin1Char(' ') + label(reading) + QLatin1Char(' ')
            + quoted(value);
}

QString report(Reading reading, const char *elementName, const char *value)
{
    return report(reading, elementName, QString::fromUtf8(value));
}

QString streamErrorPrefix()
{
    return QStringLiteral("Error parsing XML with QXmlStreamReader: ");
}

QString streamError(const char *errorString)
{
    return streamErrorPrefix() + quoted(QString::fromUtf8(errorString));
}

QString simpleError()
{
    return QStringLiteral("Error parsing XML with QXmlSimpleReader.");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QStringList wholeRun(const QStringList &preprocessed, const QStringList &replacement,
                     const QStringList &plain, const QStringList &simple)
{
    const QStringList *ownLines[readingCount] = { &preprocessed, &replacement, &plain, &simple };
    QStringList lines;
    for (int at = 0; at < readingCount; ++at)
        lines += QStringList { header(readings[at]) } + *ownLines[at];
    return lines;
}

QStringList wholeRunWithoutPreprocessing(const QStringList &replacement, const QStringList &plain,
                                         const QStringList &simple)
{
    return wholeRun({}, replacement, plain, simple).mid(1);
}

QStringList wholeRunOfOpenFailures()
{
    QStringList lines;
    for (Reading reading : readings)
        lines.append(openFailure(reading));
    return lines;
}

} // namespace ExpectedLines
