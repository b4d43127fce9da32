/*
 * A single forward pass with a pull parser that keeps no values, which makes its time the floor
 * that the other measurements are divided by.
 */
#include "barescan.h"

#include <QFile>
#include <QXmlStreamReader>

qint64 countMatchingElements(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QXmlStreamReader xml(&file);
    qint64 count = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("VALID_ELEMENT")
            || xml.name() == QLatin1String("INVALID_ELEMENT"))
            ++count;
    }
    return xml.hasError() ? -1 : count;
}
