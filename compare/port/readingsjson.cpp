#include "port/readingsjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace XmlLineBreaks {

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
        for (Reading reading : allComparedReadings)
            read.values[columnOf(reading)] = readValue(values, comparedReadingKey(reading));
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

// The path, the failure and the errors, from the line that opens the file; false where the
// failure is not one the command writes, which must not pass for none.
bool readFile(const QJsonObject &object, FileReadings &file)
{
    file.path = object.value(QLatin1String("path")).toString();
    const auto failure = object.constFind(QLatin1String("failure"));
    if (failure != object.constEnd()) {
        const QJsonValue message = failure->toObject().value(QLatin1String("message"));
        if (!message.isString() || message.toString().isEmpty())
            return false;
        file.failure = message.toString();
    }
    const QJsonObject errors = object.value(QLatin1String("errors")).toObject();
    for (Reading reading : allComparedReadings) {
        const QJsonValue error = errors.value(comparedReadingKey(reading));
        if (error.isObject())
            file.stops[columnOf(reading)] = readStop(error.toObject());
    }
    return true;
}

// The command's JSON a line at a time, as it is written: its opening with the version, then for
// each file a line that opens it (its path and errors), a line per element, and a line that
// closes it; then the closing line. Each line is read as JSON by itself, so that no limit of
// Qt's JSON on one document's size applies to the whole.
class LineReader
{
public:
    explicit LineReader(const QByteArray &text) : m_text(text) { }

    bool atEnd() const { return m_next >= m_text.size(); }
    int lineNumber() const { return m_lineNumber; }
    QByteArray next()
    {
        qsizetype end = m_text.indexOf('\n', m_next);
        if (end < 0)
            end = m_text.size();
        const QByteArray line = m_text.mid(m_next, end - m_next);
        m_next = end + 1;
        ++m_lineNumber;
        return line;
    }

private:
    const QByteArray &m_text;
    qsizetype m_next = 0;
    int m_lineNumber = 0;
};

// The object on one line, which ends in an array left open where completion is given.
bool lineObject(const QByteArray &line, const char *completion, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line + completion, &error);
    object = document.object();
    return error.error == QJsonParseError::NoError && document.isObject();
}

bool isClosing(const QByteArray &line)
{
    return line == "]}" || line == "]},";
}

QString versionError(const QJsonObject &top)
{
    const QJsonValue version = top.value(QLatin1String("version"));
    if (!version.isDouble())
        return QStringLiteral("its JSON has no version");
    if (version.toDouble() != versionRead)
        return QStringLiteral("it writes JSON version %1, this build reads version %2")
                .arg(version.toDouble())
                .arg(versionRead);
    if (!top.value(QLatin1String("files")).isArray())
        return QStringLiteral("its JSON has no files");
    return QString();
}

// One file's lines after the one that opens it, up to the one that closes it.
bool readElements(LineReader &lines, FileReadings &file)
{
    while (!lines.atEnd()) {
        QByteArray line = lines.next();
        if (isClosing(line))
            return true;
        if (line.endsWith(','))
            line.chop(1);
        QJsonObject element;
        if (!lineObject(line, "", element))
            return false;
        file.elements.append(readElement(element));
    }
    return false;
}

} // namespace

ReadingsJson parseReadingsJson(const QByteArray &json)
{
    ReadingsJson read;
    LineReader lines(json);
    const QByteArray opening = lines.next();
    QJsonObject top;
    // With no file at all, the whole document may stand on its one line.
    const bool whole = lineObject(opening, "", top);
    if (!whole && !lineObject(opening, "]}", top)) {
        read.error = QStringLiteral("its output is not the command's JSON");
        return read;
    }
    read.error = versionError(top);
    if (!read.error.isEmpty() || whole)
        return read;
    while (!lines.atEnd()) {
        const QByteArray line = lines.next();
        if (line == "]}")
            return read;
        if (line.isEmpty()) // before the closing line where there is no file
            continue;
        QJsonObject header;
        FileReadings file;
        if (!lineObject(line, "]}", header) || !readFile(header, file)
            || !readElements(lines, file))
            break;
        read.files.append(file);
    }
    read.error = QStringLiteral("its JSON does not read as the command writes it, at line %1")
                         .arg(lines.lineNumber());
    return read;
}

} // namespace XmlLineBreaks
