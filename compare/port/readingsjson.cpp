#include "readingsjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

constexpr int versionRead = 1;

qint64 integer(const QJsonObject &object, QLatin1String key, qint64 missing)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? qint64(value.toDouble()) : missing;
}

ReadValue readValue(const QJsonObject &values, const QString &key)
{
    ReadValue read;
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return read;
    if (found->isString()) {
        read.state = ReadValue::Text;
        read.text = found->toString();
    } else {
        read.state = ReadValue::Null;
    }
    return read;
}

ReadElement readElement(const QJsonObject &object)
{
    ReadElement element;
    element.index = integer(object, QLatin1String("index"), -1);
    element.lineNumber = integer(object, QLatin1String("line"), 0);
    element.columnNumber = integer(object, QLatin1String("column"), 0);
    element.name = object.value(QLatin1String("name")).toString();
    const QJsonArray attributes = object.value(QLatin1String("attributes")).toArray();
    element.attributes.reserve(attributes.size());
    for (const QJsonValue &attributeValue : attributes) {
        const QJsonObject attribute = attributeValue.toObject();
        ReadAttribute read;
        read.name = attribute.value(QLatin1String("name")).toString();
        const QJsonObject values = attribute.value(QLatin1String("values")).toObject();
        for (ComparedReading reading : allComparedReadings)
            read.values[size_t(reading)] = readValue(values, comparedReadingKey(reading));
        element.attributes.append(read);
    }
    return element;
}

ReadingStop readStop(const QJsonObject &error)
{
    ReadingStop stop;
    stop.stopped = true;
    stop.kind = error.value(QLatin1String("kind")).toString();
    stop.text = error.value(QLatin1String("text")).toString();
    stop.lineNumber = integer(error, QLatin1String("line"), 0);
    stop.columnNumber = integer(error, QLatin1String("column"), 0);
    stop.afterIndex = integer(error, QLatin1String("afterIndex"), -1);
    return stop;
}

FileReadings readFile(const QJsonObject &object)
{
    FileReadings file;
    file.path = object.value(QLatin1String("path")).toString();
    const QJsonObject errors = object.value(QLatin1String("errors")).toObject();
    for (ComparedReading reading : allComparedReadings) {
        const QJsonValue error = errors.value(comparedReadingKey(reading));
        if (error.isObject())
            file.stops[size_t(reading)] = readStop(error.toObject());
    }
    const QJsonArray elements = object.value(QLatin1String("elements")).toArray();
    file.elements.reserve(elements.size());
    for (const QJsonValue &element : elements)
        file.elements.append(readElement(element.toObject()));
    return file;
}

} // namespace

int readingsJsonVersion()
{
    return versionRead;
}

ReadingsJson parseReadingsJson(const QByteArray &json)
{
    ReadingsJson read;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        read.error = QStringLiteral("its output is not JSON: %1").arg(parseError.errorString());
        return read;
    }
    const QJsonObject top = document.object();
    const QJsonValue version = top.value(QLatin1String("version"));
    if (!version.isDouble()) {
        read.error = QStringLiteral("its JSON has no version");
        return read;
    }
    if (version.toDouble() != versionRead) {
        read.error = QStringLiteral("it writes JSON version %1, this build reads version %2")
                             .arg(version.toDouble())
                             .arg(versionRead);
        return read;
    }
    const QJsonValue files = top.value(QLatin1String("files"));
    if (!files.isArray()) {
        read.error = QStringLiteral("its JSON has no files");
        return read;
    }
    for (const QJsonValue &file : files.toArray())
        read.files.append(readFile(file.toObject()));
    return read;
}
