/*
 * Runs the language server as a separate process and checks it from outside: bytes go to its
 * input, and its JSON replies and exit status are compared with what is expected. The data
 * functions build tables of raw input next to expected replies or statuses, using frame builders
 * from lspclient.h and the small reply and parameter builders below; answers() and exitStatus()
 * then play one row at a time against a fresh client. The three remaining tests drive their own
 * process because they need steps a table row cannot express. Error codes are those of JSON-RPC
 * and LSP, and a reply to a message whose id cannot be used carries a null id.
 */
#include "lspclient.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

// The language server's base protocol and lifecycle over pipes: what it answers to each
// message, good or bad, and how it ends.
class tst_LspProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: answers_data() fills the table, then answers() runs once for
    // each row, and a failed row does not stop the next. Renaming one of a pair without the other
    // breaks the link.
    void answers_data();
    void answers();
    void exitStatus_data();
    void exitStatus();
    void recoversFromGarbage();
    void refusesHugeBody();
    void survivesClosedOutput();
};

namespace {

// Gives only the code inside "error", so rows fix the number and leave the message text free to
// change.
QJsonObject errorReply(const QJsonValue &id, int code)
{
    return { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
             { QStringLiteral("id"), id },
             { QStringLiteral("error"), QJsonObject { { QStringLiteral("code"), code } } } };
}

// Leaves out "jsonrpc". The initialize rows expect different members of the reply to one and the
// same request, so they can all pass only if COMPARE_JSON accepts members that the expected value
// does not name.
QJsonObject resultReply(const QJsonValue &id, const QJsonValue &result)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("result"), result } };
}

// An explicit JSON null. An undefined QJsonValue would not do, because a QJsonObject drops a
// member given that value, and the id would then not be compared at all.
const QJsonValue null(QJsonValue::Null);

// Well-formed parameters for a document that no row opens. The same request thus shows which check
// comes first: -32002 before initialize, -32602 in a running session, -32600 after shutdown.
QJsonObject hoverParams()
{
    return { { QStringLiteral("textDocument"),
               QJsonObject { { QStringLiteral("uri"), QStringLiteral("file:///none.xml") } } },
             { QStringLiteral("position"), positionAt(0, 0) } };
}

// An empty list leaves out "general" altogether, which is how a client that says nothing of
// encodings looks, rather than one that offers an empty list.
QJsonObject initializeParams(const QJsonArray &encodings)
{
    QJsonObject capabilities;
    if (!encodings.isEmpty()) {
        capabilities.insert(QStringLiteral("general"),
                            QJsonObject { { QStringLiteral("positionEncodings"), encodings } });
    }
    return { { QStringLiteral("processId"), null },
             { QStringLiteral("capabilities"), capabilities } };
}

// The id is fixed at 1, so a row that expects this must send its initialize request with id 1.
QJsonObject negotiated(const QString &encoding)
{
    return resultReply(
            1,
            QJsonObject { { QStringLiteral("capabilities"),
                            QJsonObject { { QStringLiteral("positionEncoding"), encoding } } } });
}

} // namespace

// Where the server must stay silent, a row adds a further request, mostly with id 2. Silence
// cannot be awaited, but if the very next message is the answer to that request, nothing was sent
// for the one before.
void tst_LspProtocol::answers_data()
{
    QTest::addColumn<bool>("initialized");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QJsonArray>("expected"); // the server's next messages, in order

    const QString unknown = QStringLiteral("xml/unknown");
    QTest::newRow("request before initialize")
            << false << requestFrame(1, QStringLiteral("textDocument/hover"), hoverParams())
            << QJsonArray { errorReply(1, -32002) };
    // The initialize reply must be the first message out, so anything the server sent because of
    // the early didOpen would fail the row.
    QTest::newRow("notification before initialize is dropped")
            << false
            << notificationFrame(QStringLiteral("textDocument/didOpen"),
                                 openParams(QStringLiteral("file:///a.xml"),
                                            QStringLiteral("<R><VALID_ELEMENT TEXT='a\nb'/></R>")))
                    + requestFrame(1, QStringLiteral("initialize"), initializeParams({}))
            << QJsonArray { negotiated(QStringLiteral("utf-16")) };
    QTest::newRow("UTF-16 when the client names no encoding")
            << false << requestFrame(1, QStringLiteral("initialize"), initializeParams({}))
            << QJsonArray { negotiated(QStringLiteral("utf-16")) };
    // The client lists encodings in order of preference. Here utf-32 is passed over as unsupported
    // and utf-8, the next in the list, wins over utf-16.
    QTest::newRow("UTF-8 when the client prefers it")
            << false
            << requestFrame(1, QStringLiteral("initialize"),
                            initializeParams({ QStringLiteral("utf-32"), QStringLiteral("utf-8"),
                                               QStringLiteral("utf-16") }))
            << QJsonArray { negotiated(QStringLiteral("utf-8")) };
    // With the row above, this shows that the client's order decides and not a fixed liking of the
    // server for UTF-8.
    QTest::newRow("UTF-16 when the client prefers it to UTF-8")
            << false
            << requestFrame(1, QStringLiteral("initialize"),
                            initializeParams({ QStringLiteral("utf-16"), QStringLiteral("utf-8") }))
            << QJsonArray { negotiated(QStringLiteral("utf-16")) };
    // Incremental changes (2), hovers and both kinds of code action.
    const QJsonObject offered {
        { QStringLiteral("textDocumentSync"),
          QJsonObject { { QStringLiteral("openClose"), true }, { QStringLiteral("change"), 2 } } },
        { QStringLiteral("hoverProvider"), true },
        { QStringLiteral("codeActionProvider"),
          QJsonObject { { QStringLiteral("codeActionKinds"),
                          QJsonArray { QStringLiteral("quickfix"),
                                       QStringLiteral("source.fixAll") } } } },
    };
    const QJsonObject serverInfo { { QStringLiteral("name"),
                                     QStringLiteral("xmllinebreaks-compare") } };
    QTest::newRow("what the server offers")
            << false << requestFrame(1, QStringLiteral("initialize"), initializeParams({}))
            << QJsonArray { resultReply(
                       1,
                       QJsonObject { { QStringLiteral("capabilities"), offered },
                                     { QStringLiteral("serverInfo"), serverInfo } }) };
    QTest::newRow("UTF-16 when the client offers only others")
            << false
            << requestFrame(1, QStringLiteral("initialize"),
                            initializeParams({ QStringLiteral("utf-32") }))
            << QJsonArray { negotiated(QStringLiteral("utf-16")) };
    QTest::newRow("initialize twice")
            << true << requestFrame(1, QStringLiteral("initialize"), initializeParams({}))
            << QJsonArray { errorReply(1, -32600) };
    QTest::newRow("unknown request")
            << true << requestFrame(1, unknown) << QJsonArray { errorReply(1, -32601) };
    QTest::newRow("unknown $/ request") << true << requestFrame(1, QStringLiteral("$/unknown"))
                                        << QJsonArray { errorReply(1, -32601) };
    // A notification has no id to answer, so even an unknown method gets no error; only request 2
    // does.
    QTest::newRow("unknown notification is ignored")
            << true << notificationFrame(unknown) + requestFrame(2, unknown)
            << QJsonArray { errorReply(2, -32601) };
    QTest::newRow("string id") << true << requestFrame(QStringLiteral("a"), unknown)
                               << QJsonArray { errorReply(QStringLiteral("a"), -32601) };
    // The blank line still ends the bad header, so the request behind it must be read from its
    // first byte.
    QTest::newRow("header without Content-Length")
            << true << QByteArray("Content-Type: x\r\n\r\n") + requestFrame(2, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(2, -32601) };
    // Read as a floating-point number this would be 1000, and read up to the first non-digit it
    // would be 1. Either would swallow bytes of the request that follows, so the answer to 2 shows
    // that neither happened.
    QTest::newRow("Content-Length not a number")
            << true << QByteArray("Content-Length: 1e3\r\n\r\n") + requestFrame(2, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(2, -32601) };
    QTest::newRow("header line without a colon")
            << true << QByteArray("Content-Length 10\r\n\r\n") + requestFrame(2, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(2, -32601) };
    QTest::newRow("body not JSON")
            << true << framedBody("{\"jsonrpc\":\"2.0\",") + requestFrame(2, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(2, -32601) };
    // The bytes 0xFF and 0xFE never occur in UTF-8, so the body fails although its brackets and
    // quotes match.
    QTest::newRow("body not UTF-8 JSON")
            << true << framedBody("{\"a\":\"\xff\xfe\"}") + requestFrame(2, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(2, -32601) };
    QTest::newRow("header line with an empty name")
            << true << QByteArray(": x\r\nContent-Length: 2\r\n\r\n{}")
            << QJsonArray { errorReply(null, -32700) };
    // The body parses, so the code is -32600 (invalid request) and not -32700 (parse error). An
    // array has no id to send back.
    QTest::newRow("body not an object")
            << true << framedBody("[1,2]") << QJsonArray { errorReply(null, -32600) };
    // The id can still be read from the faulty request, so the error carries 3 and not null.
    QTest::newRow("no jsonrpc member") << true << framedBody("{\"id\":3,\"method\":\"shutdown\"}")
                                       << QJsonArray { errorReply(3, -32600) };
    // An object is no legal id and is not echoed; the error goes out with null instead.
    QTest::newRow("id neither number nor string")
            << true << framedBody("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}")
            << QJsonArray { errorReply(null, -32600) };
    // If params went unchecked, shutdown would succeed here and the reply would be a null result.
    QTest::newRow("params neither object nor array")
            << true
            << framedBody("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"shutdown\",\"params\":1}")
            << QJsonArray { errorReply(3, -32600) };
    QTest::newRow("method not a string")
            << true << framedBody("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":7}")
            << QJsonArray { errorReply(3, -32600) };
    // With an id and a result but no method this is a response, and answering a response would be
    // an error in the protocol.
    QTest::newRow("a response from the client is ignored")
            << true
            << framedBody("{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":null}")
                    + requestFrame(2, unknown)
            << QJsonArray { errorReply(2, -32601) };
    QTest::newRow("cancelling what is not pending")
            << true
            << notificationFrame(QStringLiteral("$/cancelRequest"),
                                 { { QStringLiteral("id"), 42 } })
                    + requestFrame(2, unknown)
            << QJsonArray { errorReply(2, -32601) };
    QTest::newRow("hover of a document not open")
            << true << requestFrame(1, QStringLiteral("textDocument/hover"), hoverParams())
            << QJsonArray { errorReply(1, -32602) };
    // Positions are whole numbers from 0, and a range starts before it ends.
    const QByteArray opened = notificationFrame(
            QStringLiteral("textDocument/didOpen"),
            openParams(QStringLiteral("file:///a.xml"), QStringLiteral("<R><e a='x'/></R>")));
    // The document is open in the rows below, as the didOpen goes ahead of the request in the same
    // input. An error can therefore come only from the position or range, not from an unknown
    // document.
    const QJsonObject document { { QStringLiteral("uri"), QStringLiteral("file:///a.xml") } };
    // Takes QJsonValue and not int so that rows can pass a fraction or a string. In the text
    // opened above, character 6 is the attribute name "a", so 6.5 and the string "0" spoil a
    // position that would otherwise be good.
    const auto hoverAt = [&](const QJsonValue &line, const QJsonValue &character) {
        return requestFrame(1, QStringLiteral("textDocument/hover"),
                            { { QStringLiteral("textDocument"), document },
                              { QStringLiteral("position"),
                                QJsonObject { { QStringLiteral("line"), line },
                                              { QStringLiteral("character"), character } } } });
    };
    QTest::newRow("hover at a character that is not whole")
            << true << opened + hoverAt(0, 6.5) << QJsonArray { errorReply(1, -32602) };
    QTest::newRow("hover at a negative character")
            << true << opened + hoverAt(0, -1) << QJsonArray { errorReply(1, -32602) };
    QTest::newRow("hover at a line that is a string")
            << true << opened + hoverAt(QStringLiteral("0"), 6)
            << QJsonArray { errorReply(1, -32602) };
    QTest::newRow("code action of a range that ends before it starts")
            << true
            << opened
                    + requestFrame(1, QStringLiteral("textDocument/codeAction"),
                                   { { QStringLiteral("textDocument"), document },
                                     { QStringLiteral("range"), rangeOf(0, 8, 0, 4) },
                                     { QStringLiteral("context"),
                                       QJsonObject { { QStringLiteral("diagnostics"),
                                                       QJsonArray {} } } } })
            << QJsonArray { errorReply(1, -32602) };
    // After shutdown the process still runs and answers, but it refuses every request sent here, a
    // second shutdown included, with -32600.
    QTest::newRow("requests after shutdown")
            << true
            << requestFrame(1, QStringLiteral("shutdown"))
                    + requestFrame(2, QStringLiteral("shutdown"))
                    + requestFrame(3, QStringLiteral("textDocument/hover"), hoverParams())
            << QJsonArray { resultReply(1, null), errorReply(2, -32600), errorReply(3, -32600) };
    // The JSON of request 2 without its header: the 4 skips the "\r\n\r\n" itself. The rows below
    // put their own headers before it, and a reply with id 2 would show that the server had read
    // the body.
    const QByteArray body =
            requestFrame(2, unknown).mid(requestFrame(2, unknown).indexOf("\r\n\r\n") + 4);
    const QByteArray length = QByteArray::number(body.size());
    // Null params count as absent for shutdown, whereas the number 1 in the row further up is
    // refused.
    QTest::newRow("shutdown with null params")
            << true
            << framedBody("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\",\"params\":null}")
            << QJsonArray { resultReply(1, null) };
    // Hover cannot do without parameters, so null gets -32602 and not the -32600 of a malformed
    // message.
    QTest::newRow("hover with null params")
            << true
            << framedBody("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/hover\","
                          "\"params\":null}")
            << QJsonArray { errorReply(1, -32602) };
    // The message with two lengths is not answered: the next answer is the next message's.
    QTest::newRow("two Content-Length fields, the same")
            << true
            << "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + body
                    + requestFrame(3, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(3, -32601) };
    // The lower-case name must count as the same field. Were 9999 believed, request 3 would be
    // swallowed as part of the body and never answered.
    QTest::newRow("two Content-Length fields, the last longer than the body")
            << true
            << "Content-Length: " + length + "\r\ncontent-length: 9999\r\n\r\n" + body
                    + requestFrame(3, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(3, -32601) };
    // Were 3 believed, the rest of the body would be taken for the start of the next header.
    QTest::newRow("two Content-Length fields, the last shorter than the body")
            << true
            << "Content-Length: " + length + "\r\nContent-Length: 3\r\n\r\n" + body
                    + requestFrame(3, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(3, -32601) };
    // Read in many pieces, it is one error still, and its body is skipped.
    QTest::newRow("header line of 10 MB")
            << true
            << "Content-Length: " + length + "\r\nX-Long: " + QByteArray(10 << 20, 'x') + "\r\n\r\n"
                    + body + requestFrame(3, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(3, -32601) };
    // No length says where this body ends, yet request 3 must be found behind it and the body must
    // not earn a second error.
    QTest::newRow("header without Content-Length, with a body")
            << true << "Content-Type: x\r\n\r\n" + body + requestFrame(3, unknown)
            << QJsonArray { errorReply(null, -32700), errorReply(3, -32601) };
    // Field names match in any case, spaces before the number are skipped and unknown fields do no
    // harm, so the body is read and its request answered.
    QTest::newRow("other header fields, any case and spacing")
            << true
            << "content-type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:   "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body
            << QJsonArray { errorReply(2, -32601) };
}

void tst_LspProtocol::answers()
{
    QFETCH(bool, initialized);
    QFETCH(QByteArray, input);
    QFETCH(QJsonArray, expected);

    LspClient client;
    QVERIFY(client.started());
    // An empty reply fails the row here, before its input is sent, so a broken handshake is not
    // mistaken for a wrong answer.
    if (initialized)
        QVERIFY(!client.initialize().isEmpty());
    // The whole input goes out at once, so the server has to separate the messages itself.
    // Messages after the last expected one are not looked at.
    client.sendRaw(input);
    for (const QJsonValue &want : expected)
        COMPARE_JSON(client.next(), want);
}

// The rule behind the rows: the status is 0 if a shutdown request was handled before the end and 1
// if not, whether the end is an exit notification or the close of the input.
void tst_LspProtocol::exitStatus_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("closeInput");
    QTest::addColumn<int>("status");

    const QByteArray initialize =
            requestFrame(1, QStringLiteral("initialize"), initializeParams({}))
            + notificationFrame(QStringLiteral("initialized"));
    const QByteArray shutdown = requestFrame(2, QStringLiteral("shutdown"));
    const QByteArray exit = notificationFrame(QStringLiteral("exit"));
    // The input stays open in this row, so the server has to end because of exit and not because
    // it ran out of input.
    QTest::newRow("exit after shutdown") << initialize + shutdown + exit << false << 0;
    QTest::newRow("exit without shutdown") << initialize + exit << false << 1;
    QTest::newRow("shutdown and exit with null params") << initialize
                    + framedBody("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\","
                                 "\"params\":null}")
                    + framedBody("{\"jsonrpc\":\"2.0\",\"method\":\"exit\",\"params\":null}")
                                                        << false << 0;
    // Other notifications before initialize are dropped, but exit is obeyed even then.
    QTest::newRow("exit before initialize") << exit << false << 1;
    QTest::newRow("input ends after shutdown") << initialize + shutdown << true << 0;
    QTest::newRow("input ends without shutdown") << initialize << true << 1;
    // Five bytes short of its Content-Length, the shutdown is never complete and does not count,
    // hence 1.
    QTest::newRow("input ends inside a message")
            << initialize + shutdown.left(shutdown.size() - 5) << true << 1;
    QTest::newRow("input ends inside a header") << initialize + "Content-Le" << true << 1;
    // The bytes after exit would be a bad header if read; they must not change the status from 0.
    QTest::newRow("messages after exit are not read")
            << initialize + shutdown + exit + QByteArray("garbage") << false << 0;
}

void tst_LspProtocol::exitStatus()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, closeInput);
    QFETCH(int, status);

    LspClient client;
    QVERIFY(client.started());
    client.sendRaw(input);
    if (closeInput)
        client.closeInput();
    QCOMPARE(client.waitForExit(), status);
}

// Bytes that are no message at all and a header longer than any: each gets its ParseError,
// and the next message is answered.
void tst_LspProtocol::recoversFromGarbage()
{
    LspClient client;
    QVERIFY(client.startSession());
    // 20000 bytes without a colon, then the blank line that ends a header.
    client.sendRaw(QByteArray(20000, 'x') + "\r\n\r\n");
    // The size is given because the data starts with a zero byte: taken as a C string it would be
    // empty. It is 2 bytes and the 4 of the blank line.
    client.sendRaw(QByteArray("\x00\x01\r\n\r\n", 6));
    client.request(7, QStringLiteral("xml/unknown"));
    COMPARE_JSON(client.next(), errorReply(null, -32700));
    // The second bad header comes between the first error and this answer, so the answer is asked
    // for by its id and not as the next message.
    COMPARE_JSON(client.nextResponse(7), errorReply(7, -32601));
}

// A body larger than the server takes is refused before it is read, and skipped.
void tst_LspProtocol::refusesHugeBody()
{
    LspClient client;
    QVERIFY(client.startSession());
    // The length does not fit in 32 bits, and only one byte of the body follows. The error must
    // therefore come from the header alone; a server that waited for the body would never send it.
    client.sendRaw("Content-Length: 99999999999\r\n\r\n{");
    COMPARE_JSON(client.next(), errorReply(null, -32700));
    // The input ends while the body is still being skipped and without a shutdown, hence status 1.
    client.closeInput();
    QCOMPARE(client.waitForExit(), 1);
}

// A client that stops reading: the server's writes fail, and it ends instead of dying of
// SIGPIPE.
void tst_LspProtocol::survivesClosedOutput()
{
    // The reader takes one byte and goes; the shell gives the server's own status (141 had
    // SIGPIPE ended it).
    QProcess pipeline;
    // Bash is needed for PIPESTATUS, whose element 0 is the status of the server and not that of
    // head. The argument after the script becomes $0, and the quotes around it keep a path with
    // spaces whole. A death by SIGPIPE, signal 13, would show as 128 + 13 = 141.
    pipeline.start(QStringLiteral("bash"),
                   { QStringLiteral("-c"),
                     QStringLiteral("\"$0\" --lsp | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}"),
                     QStringLiteral(COMMAND_PATH) });
    QVERIFY(pipeline.waitForStarted());
    // Until an answer meets the closed pipe: those before may fit in its buffer.
    for (int id = 1; id <= 100000 && pipeline.state() == QProcess::Running; ++id) {
        // No initialize is sent, as any answer will do: the test needs only output that meets the
        // closed pipe.
        pipeline.write(requestFrame(id, QStringLiteral("xml/unknown")));
        pipeline.waitForBytesWritten();
        // Waits at most 1 ms. No event loop runs here, so it is these waiting calls that let
        // state() notice the end of the process and stop the loop.
        pipeline.waitForFinished(1);
    }
    // The state is checked first because waitForFinished() returns false for a process that has
    // already ended.
    QVERIFY(pipeline.state() == QProcess::NotRunning || pipeline.waitForFinished());
    QCOMPARE(pipeline.exitCode(), 1);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_LspProtocol)
#include "tst_lspprotocol.moc"
