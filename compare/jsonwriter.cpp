/*
 * Streams comparisons as one JSON document, piece by piece, to a device the caller owns. The
 * constructor writes the opening of the document, each write() call adds one file's object, and
 * the destructor writes the closing brackets. The text is therefore complete JSON only once the
 * writer is destroyed, and the device must stay open until then. Small Qt JSON objects are built
 * for the errors and for one element at a time, while the punctuation around them is written by
 * hand.
 */
#include "jsonwriter.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int formatVersion = 1;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One value as JSON text, without building a document around each.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // The array only serves to get a bare value through QJsonDocument; its brackets are cut off
    // again: ["a.b"], 7 bytes, gives the 5 bytes "a.b" with its quotes.
    return array.mid(1, array.size() - 2);
}

QString failureKind(const ReadingEnd &end)
{
    // A reason for leaving out wins over whatever failure holds.
    if (!end.leftOutReason.isEmpty())
        return QStringLiteral("left out");
    switch (end.failure) {
    case ReadingFailure::OpenFailed:
        return QStringLiteral("open");
    case ReadingFailure::ReadFailed:
        return QStringLiteral("read");
    case ReadingFailure::OutOfMemory:
        return QStringLiteral("memory");
    case ReadingFailure::ParseError:
        return QStringLiteral("parse");
    }
    return QString();
}

QJsonObject errorsObject(const DocumentComparison &comparison)
{
    QJsonObject errors;
    for (ComparedReading reading : allComparedReadings) {
        const ReadingEnd &end = comparison.end(reading);
        // A reading that did not fail gets no key, so a file without failures has an empty errors
        // object.
        if (!end.failed)
            continue;
        QJsonObject error { { QStringLiteral("kind"), failureKind(end) },
                            { QStringLiteral("text"), failureText(end) },
                            { QStringLiteral("afterIndex"), double(end.lastElementIndex) } };
        if (end.leftOutReason.isEmpty()) {
            error.insert(QStringLiteral("message"), end.error.message);
            error.insert(QStringLiteral("line"), double(end.error.lineNumber));
            error.insert(QStringLiteral("column"), double(end.error.columnNumber));
        }
        errors.insert(comparedReadingKey(reading), error);
    }
    return errors;
}

QJsonObject elementObject(const ComparedElement &element)
{
    QJsonArray attributes;
    for (const ComparedAttribute &attribute : element.attributes) {
        QJsonObject values;
        for (ComparedReading reading : allComparedReadings) {
            const ComparedValue &value = attribute.values[size_t(reading)];
            if (value.state == ComparedValue::Present)
                values.insert(comparedReadingKey(reading), value.value);
            else if (value.state == ComparedValue::Absent)
                values.insert(comparedReadingKey(reading), QJsonValue::Null);
        }
        attributes.append(QJsonObject { { QStringLiteral("name"), attribute.name },
                                        { QStringLiteral("values"), values } });
    }
    QJsonObject object { { QStringLiteral("index"), double(element.elementIndex) },
                         { QStringLiteral("name"), element.name },
                         { QStringLiteral("attributes"), attributes } };
    // Without a positive line number, both line and column are omitted.
    if (element.lineNumber > 0) {
        object.insert(QStringLiteral("line"), double(element.lineNumber));
        object.insert(QStringLiteral("column"), double(element.columnNumber));
    }
    return object;
}

} // namespace

JsonWriter::JsonWriter(QIODevice &out) : m_out(out)
{
    m_out.write("{\"version\":" + QByteArray::number(formatVersion) + ",\"files\":[\n");
}

JsonWriter::~JsonWriter()
{
    m_out.write("\n]}\n");
}

void JsonWriter::write(const DocumentComparison &comparison)
{
    if (!m_first)
        m_out.write(",\n");
    m_first = false;
    m_out.write("{\"path\":" + jsonText(comparison.displayName)
                + ",\"errors\":" + compact(errorsObject(comparison)) + ",\"elements\":[");
    bool firstElement = true;
    for (const ComparedElement &element : comparison.elements) {
        // The separator goes before each element, so none trails the last: two elements give one
        // plain line feed, then one comma with a line feed.
        m_out.write(firstElement ? "\n" : ",\n");
        firstElement = false;
        m_out.write(compact(elementObject(element)));
    }
    m_out.write("\n]}");
}
