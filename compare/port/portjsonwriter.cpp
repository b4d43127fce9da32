/*
 * Writes the port report piece by piece, without holding the whole document in memory. The
 * constructor writes the opening, each write() adds one file's object, and the destructor closes
 * the list. The output is thus complete JSON only once the writer is destroyed, and the device
 * must still be open and alive then.
 */
#include "port/portjsonwriter.h"

#include "core/showntext.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace XmlLineBreaks {

namespace {

constexpr int formatVersion = 1;

QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument takes an array or an object at its top level, so the value is wrapped in an
    // array and the brackets are cut off again: ["a.xml"] becomes "a.xml" with its quotes.
    QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    escapeForTerminals(array);
    return array.mid(1, array.size() - 2);
}

// A value as {"value": text}, or null where the element has no such attribute; a reading of
// the whole document as {"error": text} where it refused it, or null where it read it.
QJsonObject sideObject(const PortSide &side)
{
    // The key tells the two kinds apart: "value" for an attribute, "error" for the whole document.
    // A null under "error" therefore means success, not missing data.
    switch (side.state) {
    case PortSide::Value:
        return { { QStringLiteral("value"), side.text } };
    case PortSide::NoValue:
        return { { QStringLiteral("value"), QJsonValue::Null } };
    case PortSide::Read:
        return { { QStringLiteral("error"), QJsonValue::Null } };
    case PortSide::Refused:
        return { { QStringLiteral("error"), side.text } };
    }
    return {};
}

QJsonObject differenceObject(const PortDifference &difference)
{
    const PortRuleInfo &info = portRuleInfo(difference.rule);
    QJsonObject object { { QStringLiteral("code"), QString(info.code) },
                         { QStringLiteral("rule"), QString(info.name) },
                         { QStringLiteral("reading"), comparedReadingKey(difference.reading) },
                         { QStringLiteral("qt5"), sideObject(difference.qt5()) },
                         { QStringLiteral("qt6"), sideObject(difference.qt6()) },
                         { QStringLiteral("fixable"), difference.fixRemovesIt },
                         { QStringLiteral("message"), difference.message() } };
    // Lines count from 1, so 0 means unknown, and both keys are left out rather than written as 0.
    if (difference.lineNumber > 0) {
        object.insert(QStringLiteral("line"), double(difference.lineNumber));
        object.insert(QStringLiteral("column"), double(difference.columnNumber));
    }
    // Index 0 is the first element and must be written; a refusal has -1 and gets none of these
    // three keys.
    if (difference.elementIndex >= 0) {
        object.insert(QStringLiteral("index"), double(difference.elementIndex));
        object.insert(QStringLiteral("element"), difference.elementName);
        object.insert(QStringLiteral("attribute"), difference.attributeName);
    }
    return object;
}

} // namespace

PortJsonWriter::PortJsonWriter(QIODevice &out) : m_out(out)
{
    m_out.write("{\"version\":" + QByteArray::number(formatVersion) + ",\"files\":[\n");
}

PortJsonWriter::~PortJsonWriter()
{
    m_out.write("\n]}\n");
}

void PortJsonWriter::write(const QString &displayName, const QVector<PortDifference> &differences)
{
    // The comma goes before each file but the first, since the writer cannot know which file will
    // be the last.
    QByteArray text = m_first ? QByteArray() : QByteArray(",\n");
    m_first = false;
    text += "{\"path\":" + jsonText(displayName) + ",\"differences\":[";
    for (int i = 0; i < differences.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        QByteArray json =
                QJsonDocument(differenceObject(differences.at(i))).toJson(QJsonDocument::Compact);
        // Escaped after serialising, so that it covers names, values and messages alike.
        escapeForTerminals(json);
        text += json;
    }
    // A file without differences stays on one line, as {"path":"a.xml","differences":[]}.
    text += differences.isEmpty() ? "]}" : "\n]}";
    m_out.write(text);
}

} // namespace XmlLineBreaks
