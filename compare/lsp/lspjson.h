#ifndef LSPJSON_H
#define LSPJSON_H

#include "lsp/textdocument.h"

#include <QJsonObject>
#include <QString>

namespace XmlLineBreaks {

// Positions and ranges as the protocol writes them.

struct TextRange
{
    TextPosition start;
    TextPosition end;
};

QJsonObject positionJson(const TextPosition &position);
QJsonObject rangeJson(const TextRange &range);
// False where the value is not a position with two whole numbers.
bool readPosition(const QJsonValue &value, TextPosition &position);
bool readRange(const QJsonValue &value, TextRange &range);

bool operator<(const TextPosition &left, const TextPosition &right);
bool operator<=(const TextPosition &left, const TextPosition &right);
// Whether the ranges share a position (an empty range touches what it stands in).
bool touches(const TextRange &left, const TextRange &right);

// The position encoding's name in the protocol: "utf-16" or "utf-8".
QString positionEncodingName(PositionEncoding encoding);

} // namespace XmlLineBreaks

#endif // LSPJSON_H
