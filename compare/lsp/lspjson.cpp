/*
 * Converts text positions and ranges to and from the protocol's JSON, and compares them. Reading
 * is strict and returns false instead of guessing: each range goes through readPosition() twice,
 * and each position through readWholeNumber() twice.
 */
#include "lsp/lspjson.h"

#include <cmath>

namespace XmlLineBreaks {

namespace {

// JSON numbers arrive as doubles. Up to 9.0e15, just below 2^53, each whole number is exact, so
// the cast loses nothing; 2.5, -1 and NaN are refused and leave number as it was.
bool readWholeNumber(const QJsonValue &value, qint64 &number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (d < 0 || d > 9.0e15 || std::floor(d) != d)
        return false;
    number = qint64(d);
    return true;
}

} // namespace

QJsonObject positionJson(const TextPosition &position)
{
    return QJsonObject { { QStringLiteral("line"), double(position.line) },
                         { QStringLiteral("character"), double(position.character) } };
}

QJsonObject rangeJson(const TextRange &range)
{
    return QJsonObject { { QStringLiteral("start"), positionJson(range.start) },
                         { QStringLiteral("end"), positionJson(range.end) } };
}

bool readPosition(const QJsonValue &value, TextPosition &position)
{
    const QJsonObject object = value.toObject();
    return readWholeNumber(object.value(QStringLiteral("line")), position.line)
            && readWholeNumber(object.value(QStringLiteral("character")), position.character);
}

// A missing member reads as undefined and fails. On false, range may already be partly
// overwritten, so callers must not use it.
bool readRange(const QJsonValue &value, TextRange &range)
{
    const QJsonObject object = value.toObject();
    return readPosition(object.value(QStringLiteral("start")), range.start)
            && readPosition(object.value(QStringLiteral("end")), range.end)
            && range.start <= range.end;
}

bool operator<(const TextPosition &left, const TextPosition &right)
{
    return left.line < right.line || (left.line == right.line && left.character < right.character);
}

bool operator<=(const TextPosition &left, const TextPosition &right)
{
    return !(right < left);
}

// Both ends count: 0:2 to 0:5 touches 0:5 to 0:8, though they share no character.
bool touches(const TextRange &left, const TextRange &right)
{
    return left.start <= right.end && right.start <= left.end;
}

QString positionEncodingName(PositionEncoding encoding)
{
    return encoding == PositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16");
}

} // namespace XmlLineBreaks
