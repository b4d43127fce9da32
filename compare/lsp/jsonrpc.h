#ifndef JSONRPC_H
#define JSONRPC_H

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace XmlLineBreaks {

// JSON-RPC 2.0 as the Language Server Protocol uses it.
namespace JsonRpc {

enum ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestCancelled = -32800,
    ContentModified = -32801,
};

QJsonObject response(const QJsonValue &id, const QJsonValue &result);
QJsonObject errorResponse(const QJsonValue &id, ErrorCode code, const QString &message);
QJsonObject notification(const QString &method, const QJsonValue &params);

// A request's id (a number or a string) as a key: 1 and "1" are different requests.
QString idKey(const QJsonValue &id);

} // namespace JsonRpc

} // namespace XmlLineBreaks

#endif // JSONRPC_H
