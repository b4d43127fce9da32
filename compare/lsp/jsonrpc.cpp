/*
 * Builds the JSON objects of the three kinds of message the server sends, each from the same
 * versioned base, and turns request ids into string keys. Nothing is sent or remembered here.
 */
#include "lsp/jsonrpc.h"

namespace XmlLineBreaks {

namespace JsonRpc {

namespace {

QJsonObject message()
{
    return QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") } };
}

} // namespace

QJsonObject response(const QJsonValue &id, const QJsonValue &result)
{
    QJsonObject object = message();
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("result"), result);
    return object;
}

QJsonObject errorResponse(const QJsonValue &id, ErrorCode code, const QString &text)
{
    QJsonObject object = message();
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("error"),
                  QJsonObject { { QStringLiteral("code"), int(code) },
                                { QStringLiteral("message"), text } });
    return object;
}

QJsonObject notification(const QString &method, const QJsonValue &params)
{
    QJsonObject object = message();
    object.insert(QStringLiteral("method"), method);
    object.insert(QStringLiteral("params"), params);
    return object;
}

// The prefix keeps the types apart: 1 gives "n1" and "1" gives "s1". Any other type would count as
// the number 0, so callers check the id's type first.
QString idKey(const QJsonValue &id)
{
    if (id.isString())
        return QLatin1Char('s') + id.toString();
    // 17 significant digits tell any two doubles apart.
    return QLatin1Char('n') + QString::number(id.toDouble(), 'g', 17);
}

} // namespace JsonRpc

} // namespace XmlLineBreaks
