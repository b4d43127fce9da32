/*
 * Streams comparisons as one JSON document. The constructor opens the object and its list of
 * files, write() adds one file, and the destructor closes both, so the output is complete only
 * once the writer is gone, and the device must outlive it. Small parts such as paths and errors
 * are built with Qt's JSON classes, while elements are put together by hand in a buffer that is
 * flushed as it fills. Both ways write keys in sorted order.
 */
#include "output/jsonwriter.h"

#include "core/showntext.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

constexpr int formatVersion = 1;

QByteArray compact(const QJsonObject &object)
{
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    escapeForTerminals(json);
    return json;
}

// One value as JSON text, without building a document around each.
QByteArray jsonText(const QJsonValue &value)
{
    // A Qt JSON document holds an array or an object at its top, so the value is wrapped in an
    // array and the brackets are cut off again: ["a"] has 5 bytes, and the 3 from offset 1 are the
    // quoted string.
    QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    escapeForTerminals(array);
    return array.mid(1, array.size() - 2);
}

QJsonObject errorsObject(const DocumentComparison &comparison)
{
    QJsonObject errors;
    for (Reading reading : allComparedReadings) {
        const ReadingEnd &end = comparison.end(reading);
        // Readings that did not fail get no entry, so the object is empty when none failed.
        if (!end.failed)
            continue;
        QJsonObject error { { QStringLiteral("kind"), failureKind(end.failure) },
                            { QStringLiteral("text"), failureText(end) },
                            { QStringLiteral("afterIndex"),
                              double(comparison.lastElementIndex(reading)) } };
        // A reading left out has nothing but its reason.
        if (end.failure != ReadingFailure::LeftOut) {
            error.insert(QStringLiteral("message"), end.message);
            error.insert(QStringLiteral("line"), double(end.lineNumber));
            error.insert(QStringLiteral("column"), double(end.columnNumber));
        }
        errors.insert(comparedReadingKey(reading), error);
    }
    return errors;
}

// The readings in the order of their keys, as Qt's JSON objects keep their keys.
std::array<Reading, comparedReadingCount> readingsInKeyOrder()
{
    std::array<Reading, comparedReadingCount> readings = allComparedReadings;
    std::sort(readings.begin(), readings.end(),
              [](Reading a, Reading b) { return comparedReadingKey(a) < comparedReadingKey(b); });
    return readings;
}

// Where a value's text is among the element's strings.
constexpr int notReported = -2;
// Both are negative, so neither can be mistaken for a place given by JsonStrings::add, which
// counts from 0.
constexpr int absent = -1;

} // namespace

JsonWriter::JsonWriter(QIODevice &out) : m_out(out), m_readings(readingsInKeyOrder())
{
    // The keys are escaped once here, colon included, and stand at the same positions as their
    // readings in m_readings.
    for (size_t i = 0; i < m_readings.size(); ++i)
        m_readingKeys[i] = jsonText(comparedReadingKey(m_readings[i])) + ':';
    m_out.write("{\"version\":" + QByteArray::number(formatVersion) + ",\"files\":[\n");
}

JsonWriter::~JsonWriter()
{
    m_out.write("\n]}\n");
}

void JsonWriter::write(const DocumentComparison &comparison)
{
    // The separator goes before a file, not after it, because the writer cannot know whether
    // another will follow.
    if (!m_first)
        m_out.write(",\n");
    m_first = false;
    // A comparison that failed keeps no element; each reading's error says why, too, for a
    // reader that does not know the key.
    const QByteArray failure = comparison.failure ? ",\"failure\":"
                    + compact(QJsonObject {
                            { QStringLiteral("message"), comparison.failure->message() } })
                                                  : QByteArray();
    // Goes straight to the device, past m_buffer. The order holds because the previous call ended
    // with a flush and left the buffer empty.
    m_out.write("{\"path\":" + jsonText(comparison.displayName) + failure
                + ",\"errors\":" + compact(errorsObject(comparison)) + ",\"elements\":[");
    bool firstElement = true;
    for (const ComparedElement &element : comparison.elements) {
        m_buffer.append(firstElement ? "\n" : ",\n");
        firstElement = false;
        appendElement(element);
        // Checked between elements, so the buffer can outgrow the limit by part of one element.
        if (m_buffer.size() >= bufferSize)
            flush();
    }
    m_buffer.append("\n]}");
    flush();
}

void JsonWriter::flush()
{
    m_out.write(m_buffer);
    m_buffer.clear();
}

const QByteArray &JsonWriter::nameText(const QString &name)
{
    auto found = m_names.find(name);
    if (found == m_names.end())
        found = m_names.insert(name, jsonText(name));
    // The reference points into m_names; appendElement copies the text into the buffer before it
    // asks for another name.
    return *found;
}

// As Qt writes the element's object, its keys in order: "attributes", "column", "index",
// "line", "name".
void JsonWriter::appendElement(const ComparedElement &element)
{
    // Each distinct value of an attribute is escaped once, all of the element's together.
    m_strings.clear();
    // Reused from element to element; the loop below sets the place of every reading, so no old
    // place survives.
    m_places.resize(element.attributes.size());
    for (int i = 0; i < element.attributes.size(); ++i) {
        const auto &values = element.attributes.at(i).values;
        std::array<int, comparedReadingCount> &places = m_places[i];
        for (size_t reading = 0; reading < values.size(); ++reading) {
            const ComparedValue &value = values[reading];
            if (value.state != ComparedValue::Present) {
                places[reading] = value.state == ComparedValue::Absent ? absent : notReported;
                continue;
            }
            // Doubles as "no equal value found yet" while the earlier readings are searched.
            places[reading] = notReported;
            // Only readings of the same attribute are compared: values "a", "b", "a" in an
            // element's first attribute get places 0, 1, 0, and two strings are escaped instead of
            // three.
            for (size_t other = 0; other < reading; ++other) {
                if (values[other].state == ComparedValue::Present
                    && values[other].value == value.value) {
                    places[reading] = places[other];
                    break;
                }
            }
            if (places[reading] == notReported)
                places[reading] = m_strings.add(value.value);
        }
    }
    // Must come after the last add() and before the first appendText(), which reads the escaped
    // text. With no present value, appendText() is not called below.
    if (m_strings.count() > 0)
        m_strings.escape();

    m_buffer.append("{\"attributes\":[");
    for (int i = 0; i < element.attributes.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        m_buffer.append("{\"name\":");
        m_buffer.append(nameText(element.attributes.at(i).name));
        m_buffer.append(",\"values\":{");
        bool firstValue = true;
        for (size_t key = 0; key < m_readings.size(); ++key) {
            // The loop runs in key order, but places are stored by column, hence the conversion.
            const int place = m_places.at(i)[columnOf(m_readings[key])];
            // A reading that did not report the value has no key at all, while one without the
            // attribute has its key with null, so the two stay distinct.
            if (place == notReported)
                continue;
            if (!firstValue)
                m_buffer.append(',');
            firstValue = false;
            m_buffer.append(m_readingKeys[key]);
            if (place == absent)
                m_buffer.append("null");
            else
                m_strings.appendText(place, m_buffer);
        }
        m_buffer.append("}}");
    }
    m_buffer.append(']');
    // An unknown position leaves out both numbers. The test is repeated below because "index"
    // sorts between "column" and "line".
    if (element.lineNumber > 0) {
        m_buffer.append(",\"column\":");
        m_buffer.append(QByteArray::number(element.columnNumber));
    }
    m_buffer.append(",\"index\":");
    m_buffer.append(QByteArray::number(element.elementIndex));
    if (element.lineNumber > 0) {
        m_buffer.append(",\"line\":");
        m_buffer.append(QByteArray::number(element.lineNumber));
    }
    m_buffer.append(",\"name\":");
    m_buffer.append(nameText(element.name));
    m_buffer.append('}');
}

} // namespace XmlLineBreaks
