#include "commandrun.h"
#include "lspclient.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// The language server on the documents an editor holds: the diagnostics of each version,
// incremental changes, the fixes as code actions, the readings on hover, and long work that
// does not hold the protocol up.
class tst_LspDocuments : public QObject
{
    Q_OBJECT

private slots:
    void diagnostics_data();
    void diagnostics();
    void changes_data();
    void changes();
    void manyChangesNeverStale();
    void codeActions_data();
    void codeActions();
    void suppressionAction_data();
    void suppressionAction();
    void actionsOfManyFindings();
    void fixAllWritesWhatFixWrites_data();
    void fixAllWritesWhatFixWrites();
    void hover_data();
    void hover();
    void hoverNotes_data();
    void hoverNotes();
    void pulledDiagnostics();
    void inlayHints_data();
    void inlayHints();
    void hoverAcrossChange_data();
    void hoverAcrossChange();
    void cancelledHover_data();
    void cancelledHover();
    void changeDuringCheck();
    void closeAnswersAndClears();
    void shutdownDuringLongCheck();
    void largeDocument();
};

namespace {

const QString uri = QStringLiteral("file:///work/doc.xml");

QJsonObject diagnostic(const QJsonObject &range, const QString &code, int severity = 2)
{
    return { { QStringLiteral("range"), range },
             { QStringLiteral("code"), code },
             { QStringLiteral("severity"), severity },
             { QStringLiteral("source"), QStringLiteral("xmllinebreaks") } };
}

QJsonObject capabilitiesFor(const QString &encoding, bool versionedEdits = false)
{
    QJsonObject capabilities;
    if (!encoding.isEmpty()) {
        capabilities.insert(
                QStringLiteral("general"),
                QJsonObject { { QStringLiteral("positionEncodings"), QJsonArray { encoding } } });
    }
    if (versionedEdits) {
        capabilities.insert(
                QStringLiteral("workspace"),
                QJsonObject { { QStringLiteral("workspaceEdit"),
                                QJsonObject { { QStringLiteral("documentChanges"), true } } } });
    }
    return capabilities;
}

QJsonObject documentId(int version = -1)
{
    QJsonObject id { { QStringLiteral("uri"), uri } };
    if (version >= 0)
        id.insert(QStringLiteral("version"), version);
    return id;
}

QJsonObject change(const QJsonObject &range, const QString &text)
{
    QJsonObject object { { QStringLiteral("text"), text } };
    if (!range.isEmpty())
        object.insert(QStringLiteral("range"), range);
    return object;
}

QJsonObject changeParams(int version, const QJsonArray &changes)
{
    return { { QStringLiteral("textDocument"), documentId(version) },
             { QStringLiteral("contentChanges"), changes } };
}

QJsonArray diagnosticsOf(const QJsonObject &publish)
{
    return publish.value(QStringLiteral("params"))
            .toObject()
            .value(QStringLiteral("diagnostics"))
            .toArray();
}

// A published diagnostics notification's version, undefined where it names none.
QJsonValue versionOf(const QJsonObject &publish)
{
    return publish.value(QStringLiteral("params")).toObject().value(QStringLiteral("version"));
}

// A textDocument/codeAction request's params: the document's range, with the diagnostics the
// client lists and, where any, the only kinds it takes.
QJsonObject codeActionParams(const QJsonObject &range, const QJsonArray &listed = {},
                             const QJsonArray &only = {})
{
    QJsonObject context { { QStringLiteral("diagnostics"), listed } };
    if (!only.isEmpty())
        context.insert(QStringLiteral("only"), only);
    return { { QStringLiteral("textDocument"), documentId() },
             { QStringLiteral("range"), range },
             { QStringLiteral("context"), context } };
}

// A code action's edits of the document, as "changes" gives them.
QJsonArray editsOf(const QJsonValue &action)
{
    return action.toObject()
            .value(QStringLiteral("edit"))
            .toObject()
            .value(QStringLiteral("changes"))
            .toObject()
            .value(uri)
            .toArray();
}

QJsonObject hoverParams(const QJsonObject &position)
{
    return { { QStringLiteral("textDocument"), documentId() },
             { QStringLiteral("position"), position } };
}

// The Markdown of a hover's response; empty where it has none.
QString markdownOf(const QJsonObject &response)
{
    return response.value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("contents"))
            .toObject()
            .value(QStringLiteral("value"))
            .toString();
}

const QString oneBreak = QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\nb\"/></R>");

} // namespace

void tst_LspDocuments::diagnostics_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("encoding"); // the client's; empty: none named
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonArray>("expected");

    const QStringList lsp { QStringLiteral("--lsp") };
    const QString latin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    QTest::newRow("line feed") << lsp << QString() << oneBreak
                               << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25),
                                                          QStringLiteral("XLB001")) };
    QTest::newRow("CR LF, one break over the line end")
            << lsp << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\r\nb\"/></R>")
            << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), QStringLiteral("XLB002")) };
    QTest::newRow("lone CR") << lsp << QString()
                             << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\rb\"/></R>")
                             << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25),
                                                        QStringLiteral("XLB003")) };
    QTest::newRow("tab") << lsp << QString()
                         << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\tb\"/></R>")
                         << QJsonArray { diagnostic(rangeOf(0, 25, 0, 26),
                                                    QStringLiteral("XLB004")) };
    const QString wide = QStringLiteral("<R><VALID_ELEMENT TEXT=\"\U0001F600\u00e9\nb\"/></R>");
    QTest::newRow("UTF-16 code units after a pair and an accent")
            << lsp << QStringLiteral("utf-16") << wide
            << QJsonArray { diagnostic(rangeOf(0, 26, 0, 27), QStringLiteral("XLB001")) };
    QTest::newRow("UTF-8 bytes after a pair and an accent")
            << lsp << QStringLiteral("utf-8") << wide
            << QJsonArray { diagnostic(rangeOf(0, 28, 0, 30), QStringLiteral("XLB001")) };
    QTest::newRow("declared ISO-8859-1")
            << lsp << QString()
            << latin1 + QStringLiteral("<R><VALID_ELEMENT TEXT=\"\u00e9\nb\"/></R>")
            << QJsonArray { diagnostic(rangeOf(1, 24, 1, 25), QStringLiteral("XLB001")) };
    QTest::newRow("declared UTF-16")
            << lsp << QString()
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<R><VALID_ELEMENT "
                              "TEXT=\"\U0001F600\tb\"/></R>")
            << QJsonArray { diagnostic(rangeOf(1, 26, 1, 27), QStringLiteral("XLB004")) };
    QTest::newRow("declared UTF-16 after the text's own byte order mark")
            << lsp << QString()
            << QStringLiteral(
                       "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<R><VALID_ELEMENT "
                       "TEXT=\"\U0001F600\tb\"/></R>")
            << QJsonArray { diagnostic(rangeOf(1, 26, 1, 27), QStringLiteral("XLB004")) };
    QTest::newRow("a character the declared encoding cannot write")
            << lsp << QString()
            << latin1 + QStringLiteral("<R><VALID_ELEMENT TEXT=\"\u20ac\nb\"/></R>")
            << QJsonArray { diagnostic(rangeOf(0, 0, 0, 0), QStringLiteral("XLB900"), 1) };
    QTest::newRow("parse error at the reader's place")
            << lsp << QString() << QStringLiteral("<R>\n<VALID_ELEMENT TEXT=\"a\"></R>")
            << QJsonArray { diagnostic(rangeOf(1, 27, 1, 28), QStringLiteral("XLB900"), 1) };
    // Qt's reader counts its column in UTF-16 code units: the error is at the '>' of "</s>".
    const QString pairs = QStringLiteral("<r>\U0001F600\U0001F600\U0001F600 </s>");
    QTest::newRow("parse error after pairs, UTF-16")
            << lsp << QStringLiteral("utf-16") << pairs
            << QJsonArray { diagnostic(rangeOf(0, 13, 0, 14), QStringLiteral("XLB900"), 1) };
    QTest::newRow("parse error after pairs, UTF-8")
            << lsp << QStringLiteral("utf-8") << pairs
            << QJsonArray { diagnostic(rangeOf(0, 19, 0, 20), QStringLiteral("XLB900"), 1) };
    QTest::newRow("parse error at a pair: the whole character")
            << lsp << QStringLiteral("utf-16") << QStringLiteral("<r a=\U0001F600/>")
            << QJsonArray { diagnostic(rangeOf(0, 5, 0, 7), QStringLiteral("XLB900"), 1) };
    QTest::newRow("a break written as a reference")
            << lsp << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a&#10;b\"/></R>")
            << QJsonArray {};
    const QString otherElement = QStringLiteral("<R><item label=\"a\nb\"/></R>");
    // As --check: every attribute of every element.
    QTest::newRow("other elements: by default")
            << lsp << QString() << otherElement
            << QJsonArray { diagnostic(rangeOf(0, 16, 0, 17), QStringLiteral("XLB001")) };
    QTest::newRow("other elements: with --all")
            << QStringList { QStringLiteral("--lsp"), QStringLiteral("--all") } << QString()
            << otherElement
            << QJsonArray { diagnostic(rangeOf(0, 16, 0, 17), QStringLiteral("XLB001")) };
    // As every other output: a name's bidirectional control as its escape, so that the
    // editor shows the message in the order it was written.
    QJsonObject reordering = diagnostic(rangeOf(0, 8, 0, 9), QStringLiteral("XLB001"));
    reordering.insert(QStringLiteral("message"),
                      QStringLiteral("literal line feed in attribute a\\u202eb of element r: "
                                     "conforming XML readers read it as a space; write &#10; to "
                                     "keep the line break"));
    QTest::newRow("a bidirectional control in a name")
            << lsp << QString() << QStringLiteral("<r a\u202Eb=\"x\ny\"/>")
            << QJsonArray { reordering };
    // As --check: an element that a reference in content brings, at the reference.
    QTest::newRow("an element from an entity")
            << lsp << QString()
            << QStringLiteral("<!DOCTYPE R [<!ENTITY e \"<item label='a\nb'/>\">]>\n"
                              "<R>&e;<item label=\"c\td\"/></R>")
            << QJsonArray { diagnostic(rangeOf(2, 3, 2, 6), QStringLiteral("XLB005")),
                            diagnostic(rangeOf(2, 20, 2, 21), QStringLiteral("XLB004")) };
}

void tst_LspDocuments::diagnostics()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QJsonArray, expected);

    LspClient client(arguments);
    QVERIFY(client.startSession(capabilitiesFor(encoding)));
    client.open(uri, text, 3);
    const QJsonObject publish = client.nextDiagnostics(uri);
    COMPARE_JSON(versionOf(publish), QJsonValue(3));
    COMPARE_JSON(diagnosticsOf(publish), expected);
}

void tst_LspDocuments::changes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonArray>("changes"); // in one didChange
    QTest::addColumn<QJsonArray>("expected");

    const QString noBreak = QStringLiteral("<R><VALID_ELEMENT TEXT=\"ab\"/></R>");
    const QString lf = QStringLiteral("XLB001");
    QTest::newRow("a break typed")
            << QString() << noBreak
            << QJsonArray { change(rangeOf(0, 25, 0, 25), QStringLiteral("\n")) }
            << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), lf) };
    QTest::newRow("a break deleted")
            << QString() << oneBreak << QJsonArray { change(rangeOf(0, 25, 1, 0), QString()) }
            << QJsonArray {};
    QTest::newRow("the whole text")
            << QString() << noBreak
            << QJsonArray { change({}, QStringLiteral("<R>\n<VALID_ELEMENT TEXT=\"\t\"/></R>")) }
            << QJsonArray { diagnostic(rangeOf(1, 21, 1, 22), QStringLiteral("XLB004")) };
    QTest::newRow("a character past the line's end is its end, before the break")
            << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\r\nb\"/></R>")
            << QJsonArray { change(rangeOf(0, 99, 0, 99), QStringLiteral("x")) }
            << QJsonArray { diagnostic(rangeOf(0, 25, 0, 26), QStringLiteral("XLB002")) };
    QTest::newRow("CR and LF joined")
            << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\rx\nb\"/></R>")
            << QJsonArray { change(rangeOf(1, 0, 1, 1), QString()) }
            << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), QStringLiteral("XLB002")) };
    QTest::newRow("changes in order, each on the text before it")
            << QString() << noBreak
            << QJsonArray { change(rangeOf(0, 25, 0, 25), QStringLiteral("\n")),
                            change(rangeOf(1, 0, 1, 0), QStringLiteral("\t")) }
            << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), lf),
                            diagnostic(rangeOf(1, 0, 1, 1), QStringLiteral("XLB004")) };
    // Neovim places its change after a lone CR on the CR's line; its rangeLength says how far.
    const auto measured = [](const QJsonObject &range, const QString &text, int length) {
        QJsonObject counted = change(range, text);
        counted.insert(QStringLiteral("rangeLength"), length);
        return counted;
    };
    QTest::newRow("a lone CR replaced by a client that does not end a line there")
            << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\rb\"/></R>")
            << QJsonArray { measured(rangeOf(0, 25, 0, 26), QStringLiteral("&#13;"), 1) }
            << QJsonArray {};
    QTest::newRow("a rangeLength that says what the range says")
            << QString() << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\rb\"/></R>")
            << QJsonArray { measured(rangeOf(0, 25, 1, 0), QStringLiteral("&#13;"), 1) }
            << QJsonArray {};
    QTest::newRow("a rangeLength without a lone CR is not read")
            << QString() << oneBreak << QJsonArray { measured(rangeOf(0, 25, 1, 0), QString(), 7) }
            << QJsonArray {};
    QTest::newRow("UTF-8 positions")
            << QStringLiteral("utf-8") << QStringLiteral("<R><VALID_ELEMENT TEXT=\"\u00e9b\"/></R>")
            << QJsonArray { change(rangeOf(0, 26, 0, 26), QStringLiteral("\n")) }
            << QJsonArray { diagnostic(rangeOf(0, 24, 0, 26), lf) };
}

void tst_LspDocuments::changes()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QJsonArray, changes);
    QFETCH(QJsonArray, expected);

    LspClient client;
    QVERIFY(client.startSession(capabilitiesFor(encoding)));
    client.open(uri, text);
    client.notify(QStringLiteral("textDocument/didChange"), changeParams(2, changes));
    QJsonObject publish;
    do {
        publish = client.nextDiagnostics(uri);
    } while (!publish.isEmpty() && versionOf(publish) != QJsonValue(2));
    COMPARE_JSON(diagnosticsOf(publish), expected);
}

// Thousands of changes as fast as the pipe takes them: the diagnostics come for versions that
// only grow, and the last is that of the last change.
void tst_LspDocuments::manyChangesNeverStale()
{
    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, QStringLiteral("<R><VALID_ELEMENT TEXT=\"\"/></R>"));
    constexpr int typed = 5000;
    for (int version = 2; version <= typed + 1; ++version) {
        client.notify(
                QStringLiteral("textDocument/didChange"),
                changeParams(version, { change(rangeOf(0, 24, 0, 24), QStringLiteral("a")) }));
    }
    client.notify(QStringLiteral("textDocument/didChange"),
                  changeParams(typed + 2,
                               { change(rangeOf(0, 24 + typed / 2, 0, 24 + typed / 2),
                                        QStringLiteral("\n")) }));
    int lastVersion = 0;
    QJsonObject publish;
    while (lastVersion < typed + 2) {
        publish = client.nextDiagnostics(uri);
        QVERIFY(!publish.isEmpty());
        const int version = versionOf(publish).toInt();
        QVERIFY(version >= lastVersion);
        lastVersion = version;
    }
    COMPARE_JSON(diagnosticsOf(publish),
                 (QJsonArray { diagnostic(rangeOf(0, 23 + typed / 2, 0, 24 + typed / 2),
                                          QStringLiteral("XLB001")) }));
}

void tst_LspDocuments::codeActions_data()
{
    QTest::addColumn<bool>("versioned");
    QTest::addColumn<QJsonArray>("listed"); // context.diagnostics
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("changedTo"); // the text of version 2, asked of; empty: none
    QTest::addColumn<QJsonObject>("range");
    QTest::addColumn<QJsonArray>("only");
    QTest::addColumn<QJsonArray>("expected");

    const QString twoBreaks = QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\nb\tc\"/></R>");
    const QJsonObject lineFeedEdit { { QStringLiteral("range"), rangeOf(0, 25, 1, 0) },
                                     { QStringLiteral("newText"), QStringLiteral("&#10;") } };
    const QJsonObject tabEdit { { QStringLiteral("range"), rangeOf(1, 1, 1, 2) },
                                { QStringLiteral("newText"), QStringLiteral("&#9;") } };
    const auto edit = [](const QJsonArray &edits) {
        return QJsonObject { { QStringLiteral("changes"), QJsonObject { { uri, edits } } } };
    };
    const QJsonObject quickFix {
        { QStringLiteral("title"), QStringLiteral("Write as &#10;") },
        { QStringLiteral("kind"), QStringLiteral("quickfix") },
        { QStringLiteral("isPreferred"), true },
        { QStringLiteral("diagnostics"),
          QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), QStringLiteral("XLB001")) } },
        { QStringLiteral("edit"), edit({ lineFeedEdit }) },
    };
    const QJsonObject fixAll {
        { QStringLiteral("title"),
          QStringLiteral("Write every literal break as a character reference") },
        { QStringLiteral("kind"), QStringLiteral("source.fixAll") },
        { QStringLiteral("edit"), edit({ lineFeedEdit, tabEdit }) },
    };
    QTest::newRow("at a break: its fix, and all of them")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 25, 0, 25)
            << QJsonArray {} << QJsonArray { quickFix, fixAll };
    QTest::newRow("elsewhere: all of them")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 0, 0, 3)
            << QJsonArray {} << QJsonArray { fixAll };
    QTest::newRow("only quick fixes asked for")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 25, 0, 25)
            << QJsonArray { QStringLiteral("quickfix") } << QJsonArray { quickFix };
    QTest::newRow("only source actions asked for")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 25, 0, 25)
            << QJsonArray { QStringLiteral("source") } << QJsonArray { fixAll };
    QTest::newRow("only a kind that is not a prefix of theirs")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 25, 0, 25)
            << QJsonArray { QStringLiteral("source.fix") } << QJsonArray {};
    // Asked in the write that changes it: of the new version, whose check is still to come.
    QTest::newRow("asked of a version just changed")
            << false << QJsonArray {} << twoBreaks
            << QStringLiteral("<R><VALID_ELEMENT TEXT=\"ab\"/></R>") << rangeOf(0, 25, 0, 25)
            << QJsonArray {} << QJsonArray {};
    QTest::newRow("a clean document")
            << false << QJsonArray {} << QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\"/></R>")
            << QString() << rangeOf(0, 0, 0, 9) << QJsonArray {} << QJsonArray {};
    QTest::newRow("a parse error has no fix")
            << false << QJsonArray {} << QStringLiteral("<R>\n<VALID_ELEMENT TEXT=\"a\"></R>")
            << QString() << rangeOf(1, 0, 1, 30) << QJsonArray {} << QJsonArray {};
    // On the break's own line, where the diagnostic stands: its last character.
    QTest::newRow("at the character before a break")
            << false << QJsonArray {} << twoBreaks << QString() << rangeOf(0, 24, 0, 24)
            << QJsonArray {} << QJsonArray { quickFix, fixAll };
    // Where the client asks for the diagnostics it names, whatever the range.
    QTest::newRow("a diagnostic the client names, away from its range")
            << false << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), QStringLiteral("XLB001")) }
            << twoBreaks << QString() << rangeOf(0, 0, 0, 3) << QJsonArray {}
            << QJsonArray { quickFix, fixAll };
    QTest::newRow("a diagnostic the client names, only quick fixes")
            << false << QJsonArray { diagnostic(rangeOf(0, 24, 0, 25), QStringLiteral("XLB001")) }
            << twoBreaks << QString() << rangeOf(0, 0, 0, 3)
            << QJsonArray { QStringLiteral("quickfix") } << QJsonArray { quickFix };
    QTest::newRow("a diagnostic the client names that is not there")
            << false << QJsonArray { diagnostic(rangeOf(0, 2, 0, 3), QStringLiteral("XLB001")) }
            << twoBreaks << QString() << rangeOf(0, 0, 0, 1)
            << QJsonArray { QStringLiteral("quickfix") } << QJsonArray {};
    // From the lone CR on, one edit to the end of the text, the same in any count of lines.
    const QString loneCr = QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\rb\nc\"/></R>");
    QTest::newRow("the fix of a lone CR")
            << false << QJsonArray {} << loneCr << QString() << rangeOf(0, 24, 0, 24)
            << QJsonArray { QStringLiteral("quickfix") }
            << QJsonArray { QJsonObject {
                       { QStringLiteral("edit"),
                         edit({ QJsonObject { { QStringLiteral("range"), rangeOf(0, 25, 2, 8) },
                                              { QStringLiteral("newText"),
                                                QStringLiteral("&#10;b\nc\"/></R>") } } }) } } };
    // Its text would hold the CR, which Neovim writes as a line feed.
    QTest::newRow("no fix of a line feed after a lone CR that stays")
            << false << QJsonArray {} << loneCr << QString() << rangeOf(1, 1, 1, 1)
            << QJsonArray { QStringLiteral("quickfix") } << QJsonArray {};
    const QJsonObject versionedEdit {
        { QStringLiteral("documentChanges"),
          QJsonArray { QJsonObject { { QStringLiteral("textDocument"), documentId(1) },
                                     { QStringLiteral("edits"), QJsonArray { lineFeedEdit } } } } }
    };
    QTest::newRow("with the document's version where the client takes it")
            << true << QJsonArray {} << oneBreak << QString() << rangeOf(0, 25, 0, 25)
            << QJsonArray { QStringLiteral("quickfix") }
            << QJsonArray { QJsonObject { { QStringLiteral("edit"), versionedEdit } } };
}

void tst_LspDocuments::codeActions()
{
    QFETCH(bool, versioned);
    QFETCH(QJsonArray, listed);
    QFETCH(QString, text);
    QFETCH(QString, changedTo);
    QFETCH(QJsonObject, range);
    QFETCH(QJsonArray, only);
    QFETCH(QJsonArray, expected);

    LspClient client;
    QVERIFY(client.startSession(capabilitiesFor(QString(), versioned)));
    // Asked at once: answered when the diagnostics of this version are there.
    client.open(uri, text);
    const QByteArray asked = requestFrame(4, QStringLiteral("textDocument/codeAction"),
                                          codeActionParams(range, listed, only));
    if (changedTo.isEmpty()) {
        client.sendRaw(asked);
    } else {
        QVERIFY(!client.nextDiagnostics(uri).isEmpty());
        client.sendRaw(notificationFrame(QStringLiteral("textDocument/didChange"),
                                         changeParams(2, { change({}, changedTo) }))
                       + asked);
    }
    // The fixes; the suppressions have a test of their own.
    QJsonArray fixes;
    for (const QJsonValue &action :
         client.nextResponse(4).value(QStringLiteral("result")).toArray()) {
        if (action.toObject().value(QStringLiteral("kind")) != QStringLiteral("quickfix.suppress"))
            fixes.append(action);
    }
    COMPARE_JSON(fixes, expected);
}

// The quick fix that keeps a break: the comment that turns its rule off for the tag, written
// just before the tag on a line of its own, indented as the tag's line is.
void tst_LspDocuments::suppressionAction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("range"); // asked at
    QTest::addColumn<QJsonArray>("expected"); // the quickfix.suppress actions

    const auto suppression = [](const QString &code, const QJsonObject &at, const QString &text) {
        return QJsonObject {
            { QStringLiteral("title"), QStringLiteral("Turn %1 off for this tag").arg(code) },
            { QStringLiteral("kind"), QStringLiteral("quickfix.suppress") },
            { QStringLiteral("edit"),
              QJsonObject {
                      { QStringLiteral("changes"),
                        QJsonObject { { uri,
                                        QJsonArray { QJsonObject {
                                                { QStringLiteral("range"), at },
                                                { QStringLiteral("newText"), text } } } } } } } }
        };
    };
    QTest::newRow("a tag after another on its line")
            << oneBreak << rangeOf(0, 24, 0, 24)
            << QJsonArray { suppression(
                       QStringLiteral("XLB001"), rangeOf(0, 3, 0, 3),
                       QStringLiteral("<!-- xmllinebreaks-disable-next-tag XLB001 -->\n")) };
    QTest::newRow("an indented tag, CR LF line ends")
            << QStringLiteral("<R>\r\n  <VALID_ELEMENT TEXT=\"a\tb\"/>\r\n</R>\r\n")
            << rangeOf(1, 24, 1, 24)
            << QJsonArray { suppression(
                       QStringLiteral("XLB004"), rangeOf(1, 2, 1, 2),
                       QStringLiteral("<!-- xmllinebreaks-disable-next-tag XLB004 -->\r\n  ")) };
    QTest::newRow("a parse error has none") << QStringLiteral("<R>\n<VALID_ELEMENT TEXT=\"a\"></R>")
                                            << rangeOf(1, 0, 1, 30) << QJsonArray {};
}

// A range over the whole document, every finding named: the first 100 findings (the documented
// bound) get their own quick fix and suppression, and the fix-all action writes every break.
void tst_LspDocuments::actionsOfManyFindings()
{
    const int findings = 150;
    QString text = QStringLiteral("<R>\n");
    QJsonArray listed;
    for (int i = 0; i < findings; ++i) {
        text += QStringLiteral("<e a=\"x\ty\"/>\n");
        listed.append(diagnostic(rangeOf(i + 1, 7, i + 1, 8), QStringLiteral("XLB004")));
    }
    text += QStringLiteral("</R>");
    LspClient client;
    QVERIFY(client.startSession(capabilitiesFor(QString())));
    client.open(uri, text);
    client.sendRaw(requestFrame(4, QStringLiteral("textDocument/codeAction"),
                                codeActionParams(rangeOf(0, 0, findings + 1, 4), listed)));
    QHash<QString, int> kinds;
    int fixAllEdits = 0;
    for (const QJsonValue &action :
         client.nextResponse(4).value(QStringLiteral("result")).toArray()) {
        const QString kind = action.toObject().value(QStringLiteral("kind")).toString();
        ++kinds[kind];
        if (kind == QStringLiteral("source.fixAll"))
            fixAllEdits = editsOf(action).size();
    }
    QCOMPARE(kinds.value(QStringLiteral("quickfix")), 100);
    QCOMPARE(kinds.value(QStringLiteral("quickfix.suppress")), 100);
    QCOMPARE(kinds.value(QStringLiteral("source.fixAll")), 1);
    QCOMPARE(fixAllEdits, findings);
}

void tst_LspDocuments::suppressionAction()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, range);
    QFETCH(QJsonArray, expected);

    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, text);
    client.request(4, QStringLiteral("textDocument/codeAction"),
                   codeActionParams(range, {}, { QStringLiteral("quickfix.suppress") }));
    COMPARE_JSON(client.nextResponse(4).value(QStringLiteral("result")), expected);
}

// The fix-all action's edits, applied as an editor applies them, give what --fix writes: in an
// editor that ends a line at a lone CR, as the protocol does, and in one that does not
// (Neovim, Emacs), which clamps a position past its last line to the end of the text.
void tst_LspDocuments::fixAllWritesWhatFixWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("editCount"); // 0: no fix-all is offered

    QTest::newRow("CR LF line ends")
            << QStringLiteral("<?xml version=\"1.0\"?>\r\n<R>\r\n  <VALID_ELEMENT TEXT=\"one\r\n"
                              "  two\tthree\nfour\"/>\r\n  <INVALID_ELEMENT TEXT='\u00e9\n'/>\r\n"
                              "</R>\r\n")
            << 4;
    // Before the first lone CR as they are, from there one edit to the end.
    QTest::newRow("lone CRs among LF line ends")
            << QStringLiteral("<R>\n  <VALID_ELEMENT TEXT=\"one\n  two\"/>\n  <VALID_ELEMENT "
                              "TEXT=\"x\ry\" B=\"p\nq\"/>\n  <INVALID_ELEMENT TEXT='\u00e9\r'/>\n"
                              "</R>\n")
            << 2;
    // An element that an entity brings has no edit: the file's own breaks around it have.
    QTest::newRow("elements from an entity around a break")
            << QStringLiteral("<!DOCTYPE R [<!ENTITY e \"<item label='a\nb'/>\">]>\n"
                              "<R>&e;<item label=\"c\td\">&e;</item>&e;</R>\n")
            << 1;
    // Neovim would write the CR LF after it as LF: nothing is offered.
    QTest::newRow("a lone CR among CR LF line ends")
            << QStringLiteral("<R>\r\n  <VALID_ELEMENT TEXT=\"three\rfour\"/>\r\n</R>\r\n") << 0;
}

void tst_LspDocuments::fixAllWritesWhatFixWrites()
{
    QFETCH(QString, text);
    QFETCH(int, editCount);

    const CommandRun fix =
            runCommand(QStringLiteral(COMMAND_PATH),
                       { QStringLiteral("--fix"), QStringLiteral("--all"), QStringLiteral("-") },
                       CommandSetup(QString(), text.toUtf8()));
    QVERIFY2(fix.status == 0 || fix.status == 1, fix.err.constData());
    const QString fixed = QString::fromUtf8(fix.out);

    LspClient client({ QStringLiteral("--lsp"), QStringLiteral("--all") });
    QVERIFY(client.startSession());
    client.open(uri, text);
    client.request(4, QStringLiteral("textDocument/codeAction"),
                   codeActionParams(rangeOf(0, 0, 0, 0), {}, { QStringLiteral("source.fixAll") }));
    const QJsonArray actions = client.nextResponse(4).value(QStringLiteral("result")).toArray();
    QCOMPARE(actions.size(), editCount > 0 ? 1 : 0);
    if (editCount == 0)
        return;
    const QJsonArray edits = editsOf(actions.at(0));
    QCOMPARE(edits.size(), editCount);
    for (const bool loneCrEndsLine : { true, false }) {
        // Line starts of the original: the edits' positions are all in it.
        QVector<int> lineStarts { 0 };
        for (int at = 0; at < text.size(); ++at) {
            if (text.at(at) == QLatin1Char('\n')
                || (loneCrEndsLine && text.at(at) == QLatin1Char('\r')
                    && (at + 1 == text.size() || text.at(at + 1) != QLatin1Char('\n'))))
                lineStarts.append(at + 1);
        }
        const auto offset = [&](const QJsonValue &position) {
            const QJsonObject object = position.toObject();
            const int line = object.value(QStringLiteral("line")).toInt();
            if (line >= lineStarts.size())
                return int(text.size());
            const int end = line + 1 < lineStarts.size() ? lineStarts.at(line + 1) : text.size();
            return qMin(lineStarts.at(line) + object.value(QStringLiteral("character")).toInt(),
                        end);
        };
        QString applied = text;
        for (int i = edits.size() - 1; i >= 0; --i) {
            const QJsonObject edit = edits.at(i).toObject();
            const QJsonObject range = edit.value(QStringLiteral("range")).toObject();
            const int start = offset(range.value(QStringLiteral("start")));
            applied.replace(start, offset(range.value(QStringLiteral("end"))) - start,
                            edit.value(QStringLiteral("newText")).toString());
        }
        QCOMPARE(applied, fixed);
    }
}

void tst_LspDocuments::hover_data()
{
    QTest::addColumn<QString>("encoding"); // the client's; empty: none named
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("position");
    QTest::addColumn<QStringList>("markdownLines"); // lines of the Markdown; none: no hover
    QTest::addColumn<QJsonObject>("range"); // the hover's; empty: not compared

    const QStringList breakRows {
        QStringLiteral("**TEXT** of **VALID\\_ELEMENT** (element 1)"),
        QStringLiteral("| Preprocessed | `a\\nb` |"),
        QStringLiteral("| Replacement | `a b` |"),
        QStringLiteral("| Plain | = |"),
        QStringLiteral("| Simple | `a\\nb` |"),
        QStringLiteral("2 different values in 5 readings; = the same as the row above."),
    };
    const QString none;
    QTest::newRow("on the attribute's name")
            << none << oneBreak << positionAt(0, 19) << breakRows << rangeOf(0, 18, 1, 2);
    QTest::newRow("on its value, past the break")
            << none << oneBreak << positionAt(1, 0) << breakRows << QJsonObject();
    QTest::newRow("on its closing quote")
            << none << oneBreak << positionAt(1, 1) << breakRows << QJsonObject();
    QTest::newRow("on the element's name")
            << none << oneBreak << positionAt(0, 5) << QStringList {} << QJsonObject();
    QTest::newRow("after the tag")
            << none << oneBreak << positionAt(1, 4) << QStringList {} << QJsonObject();
    QTest::newRow("any element and attribute")
            << none << QStringLiteral("<R><item label=\"same\" other=\"x\"/></R>")
            << positionAt(0, 12)
            << QStringList { QStringLiteral("**label** of **item** (element 1)"),
                             QStringLiteral("| Preprocessed | `same` |"),
                             QStringLiteral("| DOM | = |"),
                             QStringLiteral("All five readings agree.") }
            << QJsonObject();
    QTest::newRow("the second of two elements of a name")
            << none << QStringLiteral("<R><e a=\"1\"/><e a=\"2\"/></R>") << positionAt(0, 16)
            << QStringList { QStringLiteral("| Preprocessed | `2` |"),
                             QStringLiteral("**a** of **e** (element 2)") }
            << QJsonObject();
    QTest::newRow("a bidirectional control in the names")
            << none << QStringLiteral("<R><i\u202Et l\u202Eb=\"v\"/></R>") << positionAt(0, 9)
            << QStringList { QStringLiteral("**l\\\\u202eb** of **i\\\\u202et** (element 1)") }
            << QJsonObject();
    QTest::newRow("a prefixed element and attribute")
            << none << QStringLiteral("<R xmlns:p=\"urn:p\"><p:e p:a=\"v\"/></R>")
            << positionAt(0, 25)
            << QStringList { QStringLiteral("| Preprocessed | `v` |"),
                             QStringLiteral("All five readings agree.") }
            << QJsonObject();
    QTest::newRow("no such attribute in a reading that stopped")
            << none << QStringLiteral("<R><e a=\"x|`y\"/><e></R>") << positionAt(0, 7)
            << QStringList { QStringLiteral("| Preprocessed | ``x\\|`y`` |") } << QJsonObject();
    QTest::newRow("a backtick at the value's end")
            << none << QStringLiteral("<R><e a=\"a`\"/></R>") << positionAt(0, 6)
            << QStringList { QStringLiteral("| Preprocessed | `` a` `` |") } << QJsonObject();
    QTest::newRow("after a value in single quotes that holds a double quote")
            << none << QStringLiteral("<R><e a='x\"y' b=\"z\"/></R>") << positionAt(0, 14)
            << QStringList { QStringLiteral("**b** of **e** (element 1)"),
                             QStringLiteral("| Preprocessed | `z` |") }
            << rangeOf(0, 14, 0, 19);
    // References in the content that expand past the comparison's bound: the hover reads the
    // attribute's tag with the prolog, where none stands, and so reads the value.
    const QString expanding =
            QStringLiteral("<!DOCTYPE r [<!ENTITY e \"%1\">]><r a=\"v\">%2</r>")
                    .arg(QString(100000, QLatin1Char('x')), QStringLiteral("&e;").repeated(22000));
    QTest::newRow("entities that expand past the bound, in the content")
            << none << expanding << positionAt(0, 100036)
            << QStringList { QStringLiteral("| Preprocessed | `v` |"),
                             QStringLiteral("All five readings agree.") }
            << QJsonObject();
    // A default whose references expand again in each tag that takes it: the ancestors' tags,
    // which the hover reads with the attribute's, take it past the bound.
    const QString defaulted =
            QStringLiteral("<!DOCTYPE r [<!ENTITY x \"%1\"><!ATTLIST e d CDATA \"%2\">]><r>%3"
                           "<e a=\"v\"/>%4</r>")
                    .arg(QString(4000, QLatin1Char('x')), QStringLiteral("&x;").repeated(400),
                         QStringLiteral("<e>").repeated(100), QStringLiteral("</e>").repeated(100));
    QTest::newRow("a default's references, taken by the tag and its ancestors past the bound")
            << none << defaulted << positionAt(0, int(defaulted.indexOf(QLatin1String("a=\"v"))))
            << QStringList { QStringLiteral("| Simple | ! its entity references expand to more "
                                            "than 134217728 characters, the most the "
                                            "comparison reads |") }
            << QJsonObject();
    // The position and the range in bytes: \u00e9 is two, the pair four.
    QTest::newRow("UTF-8 positions")
            << QStringLiteral("utf-8")
            << QStringLiteral("<R><e x=\"\u00e9\U0001F600\" a=\"v\"/></R>") << positionAt(0, 17)
            << QStringList { QStringLiteral("**a** of **e** (element 1)") }
            << rangeOf(0, 17, 0, 22);
}

void tst_LspDocuments::hover()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QJsonObject, position);
    QFETCH(QStringList, markdownLines);
    QFETCH(QJsonObject, range);

    LspClient client(QStringList { QStringLiteral("--lsp") });
    QVERIFY(client.startSession(capabilitiesFor(encoding)));
    client.open(uri, text);
    client.request(5, QStringLiteral("textDocument/hover"), hoverParams(position));
    const QJsonObject response = client.nextResponse(5);
    const QJsonValue result = response.value(QStringLiteral("result"));
    if (markdownLines.isEmpty()) {
        QVERIFY2(result.isNull(), qPrintable(markdownLines.join(QLatin1Char('\n'))));
        return;
    }
    const QString markdown = markdownOf(response);
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (const QString &line : markdownLines)
        QVERIFY2(lines.contains(line),
                 qPrintable(markdown + QStringLiteral("\n-- lacks: ") + line));
    if (!range.isEmpty())
        COMPARE_JSON(result.toObject().value(QStringLiteral("range")), range);
}

// The hover reads the attribute's tag, not the whole document: where the check of the version
// says the document does not parse, or has not said yet, the hover tells what that means.
void tst_LspDocuments::hoverNotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkedFirst"); // the hover asked once the diagnostics are in
    QTest::addColumn<QString>("line"); // the start of a line of the Markdown
    QTest::addColumn<QString>("absent"); // no line starts so; empty: not looked for

    const QString note = QStringLiteral("Read from this start tag");
    const QString parses = QStringLiteral("<R><e a=\"v\"/></R>");
    QTest::newRow("a document that parses")
            << parses << true << QStringLiteral("All five readings agree.") << note;
    QTest::newRow("not checked yet") << parses << false << note << QString();
    QTest::newRow("a parse error after the tag")
            << QStringLiteral("<R><e a=\"v\"/>\n<e></R>") << true
            << QStringLiteral("The document does not parse after this tag (line 2: ") << QString();
    QTest::newRow("a parse error before the tag")
            << QStringLiteral("<R><e>\n</R><e a=\"v\"/>") << true
            << QStringLiteral("The document does not parse before this attribute (line 2: ")
            << QStringLiteral("| Preprocessed | `v` |");
}

void tst_LspDocuments::hoverNotes()
{
    QFETCH(QString, text);
    QFETCH(bool, checkedFirst);
    QFETCH(QString, line);
    QFETCH(QString, absent);

    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, text);
    if (checkedFirst)
        QVERIFY(!client.nextDiagnostics(uri).isEmpty());
    const int column = text.indexOf(QLatin1String("a=\""))
            - text.lastIndexOf(QLatin1Char('\n'), text.indexOf(QLatin1String("a=\""))) - 1;
    const int lineNumber = text.left(text.indexOf(QLatin1String("a=\""))).count(QLatin1Char('\n'));
    client.request(5, QStringLiteral("textDocument/hover"),
                   hoverParams(positionAt(lineNumber, column)));
    const QString markdown = markdownOf(client.nextResponse(5));
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    const auto has = [&](const QString &start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &each) { return each.startsWith(start); });
    };
    QVERIFY2(has(line), qPrintable(markdown + QStringLiteral("\n-- lacks: ") + line));
    if (!absent.isEmpty())
        QVERIFY2(!has(absent), qPrintable(markdown + QStringLiteral("\n-- has: ") + absent));
}

// A client that pulls the diagnostics gets the findings of the version it asks of, once they
// are in, under a result id; asked again with that id, "unchanged"; none are pushed to it.
void tst_LspDocuments::pulledDiagnostics()
{
    LspClient client;
    QVERIFY(client.started());
    const QJsonObject capabilities {
        { QStringLiteral("textDocument"),
          QJsonObject { { QStringLiteral("diagnostic"), QJsonObject {} } } }
    };
    COMPARE_JSON(client.initialize(capabilities),
                 (QJsonObject {
                         { QStringLiteral("capabilities"),
                           QJsonObject { { QStringLiteral("diagnosticProvider"),
                                           QJsonObject { { QStringLiteral("interFileDependencies"),
                                                           false } } } } } }));
    const auto pull = [&](int id, const QJsonValue &previous) {
        QJsonObject params { { QStringLiteral("textDocument"), documentId() } };
        if (!previous.isUndefined())
            params.insert(QStringLiteral("previousResultId"), previous);
        client.request(id, QStringLiteral("textDocument/diagnostic"), params);
        // Nothing is pushed before the answer, which waits for the check.
        const QJsonObject next = client.next();
        return next.value(QStringLiteral("id")).toInt() == id
                ? next.value(QStringLiteral("result")).toObject()
                : QJsonObject { { QStringLiteral("unexpected"), next } };
    };
    client.open(uri, oneBreak);
    const QJsonObject first = pull(3, QJsonValue::Undefined);
    COMPARE_JSON(first,
                 (QJsonObject { { QStringLiteral("kind"), QStringLiteral("full") },
                                { QStringLiteral("items"),
                                  QJsonArray { diagnostic(rangeOf(0, 24, 0, 25),
                                                          QStringLiteral("XLB001")) } } }));
    const QJsonValue resultId = first.value(QStringLiteral("resultId"));
    QVERIFY(resultId.isString());
    COMPARE_JSON(pull(4, resultId),
                 (QJsonObject { { QStringLiteral("kind"), QStringLiteral("unchanged") },
                                { QStringLiteral("resultId"), resultId } }));
    client.notify(QStringLiteral("textDocument/didChange"),
                  changeParams(2, { change(rangeOf(0, 25, 1, 0), QString()) }));
    const QJsonObject changed = pull(5, resultId);
    COMPARE_JSON(changed,
                 (QJsonObject { { QStringLiteral("kind"), QStringLiteral("full") },
                                { QStringLiteral("items"), QJsonArray {} } }));
    QVERIFY(changed.value(QStringLiteral("resultId")) != resultId);
}

// Inlay hints at the breaks, only for a client that asked for them in initializationOptions.
void tst_LspDocuments::inlayHints_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QJsonObject>("range");
    QTest::addColumn<QJsonArray>("expected");

    const auto hint = [](int line, int character) {
        return QJsonObject { { QStringLiteral("position"), positionAt(line, character) },
                             { QStringLiteral("label"), QStringLiteral("read as a space") } };
    };
    QTest::newRow("asked for: at each break")
            << true << rangeOf(0, 0, 2, 0) << QJsonArray { hint(0, 25), hint(1, 1) };
    QTest::newRow("asked for: those in the range")
            << true << rangeOf(1, 0, 1, 5) << QJsonArray { hint(1, 1) };
    QTest::newRow("not asked for: none") << false << rangeOf(0, 0, 2, 0) << QJsonArray {};
}

void tst_LspDocuments::inlayHints()
{
    QFETCH(bool, asked);
    QFETCH(QJsonObject, range);
    QFETCH(QJsonArray, expected);

    LspClient client;
    QVERIFY(client.started());
    QJsonObject params { { QStringLiteral("processId"), QJsonValue(QJsonValue::Null) },
                         { QStringLiteral("capabilities"), QJsonObject {} } };
    if (asked)
        params.insert(QStringLiteral("initializationOptions"),
                      QJsonObject { { QStringLiteral("inlayHints"), true } });
    client.request(1, QStringLiteral("initialize"), params);
    // The configuration's keys do not take it for an unknown one: no message comes first.
    const QJsonObject offered = client.next()
                                        .value(QStringLiteral("result"))
                                        .toObject()
                                        .value(QStringLiteral("capabilities"))
                                        .toObject();
    QCOMPARE(offered.value(QStringLiteral("inlayHintProvider")).toBool(), asked);
    client.notify(QStringLiteral("initialized"));
    client.open(uri, QStringLiteral("<R><VALID_ELEMENT TEXT=\"a\nb\tc\"/></R>"));
    client.request(2, QStringLiteral("textDocument/inlayHint"),
                   { { QStringLiteral("textDocument"), documentId() },
                     { QStringLiteral("range"), range } });
    COMPARE_JSON(client.nextResponse(2).value(QStringLiteral("result")), expected);
}

namespace {

// The FIFOs that the server's checks wait at where XML_LSP_CHECK_GATE names their folder: a
// check writes a byte to "begun", then waits for one from "go". Both are held open for reading
// and writing here (Linux opens a FIFO so without waiting), so that neither end is ever
// missing.
class CheckGate
{
public:
    CheckGate()
    {
        const QByteArray folder = QFile::encodeName(m_folder.path());
        const QByteArray begun = folder + "/begun";
        const QByteArray go = folder + "/go";
        if (!m_folder.isValid() || ::mkfifo(begun.constData(), 0600) != 0
            || ::mkfifo(go.constData(), 0600) != 0)
            return;
        m_begun = ::open(begun.constData(), O_RDWR | O_CLOEXEC);
        m_go = ::open(go.constData(), O_RDWR | O_CLOEXEC);
    }
    ~CheckGate()
    {
        // A check still waiting goes on: no writer is left.
        for (const int fd : { m_begun, m_go }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    CheckGate(const CheckGate &) = delete;
    CheckGate &operator=(const CheckGate &) = delete;

    bool isValid() const { return m_begun >= 0 && m_go >= 0; }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XML_LSP_CHECK_GATE"), m_folder.path());
        return environment;
    }

    // Waits for the next check to begin; false where none does in time. It waits for release().
    bool waitForCheck(int timeoutMilliseconds = 60000)
    {
        pollfd begun { m_begun, POLLIN, 0 };
        int ready = 0;
        do {
            ready = ::poll(&begun, 1, timeoutMilliseconds);
        } while (ready < 0 && errno == EINTR);
        char byte = 0;
        return ready == 1 && ::read(m_begun, &byte, 1) == 1;
    }

    // Lets one check that began go on.
    bool release() { return ::write(m_go, "", 1) == 1; }

    // The client's server, started at this gate, has the document with one break open and its
    // first check waiting here.
    bool openAndHold(LspClient &client)
    {
        if (!client.startSession())
            return false;
        client.open(uri, oneBreak);
        return client.flush() && waitForCheck();
    }

private:
    QTemporaryDir m_folder;
    int m_begun = -1;
    int m_go = -1;
};

} // namespace

// A hover and a change that the server reads at once, in one write: the hover is of the version
// it was asked of, and never answered with what an older one held.
void tst_LspDocuments::hoverAcrossChange_data()
{
    QTest::addColumn<bool>("hoverBefore"); // a hover of the old version, answered first
    QTest::addColumn<bool>("hoverFirst"); // the hover before the change in the write
    QTest::addColumn<int>("errorCode"); // 0: a hover
    QTest::addColumn<QString>("line"); // a line of its Markdown

    const QString newValue = QStringLiteral("| Preprocessed | `new` |");
    QTest::newRow("a hover, then a change") << false << true << -32801 << QString();
    QTest::newRow("a change, then a hover") << false << false << 0 << newValue;
    QTest::newRow("a change, then a hover, after a hover of the old version")
            << true << false << 0 << newValue;
}

void tst_LspDocuments::hoverAcrossChange()
{
    QFETCH(bool, hoverBefore);
    QFETCH(bool, hoverFirst);
    QFETCH(int, errorCode);
    QFETCH(QString, line);

    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, QStringLiteral("<R><e a=\"old\"/></R>"));
    const QJsonObject hovered = hoverParams(positionAt(0, 6));
    if (hoverBefore) {
        client.request(5, QStringLiteral("textDocument/hover"), hovered);
        const QString markdown = markdownOf(client.nextResponse(5));
        QVERIFY2(markdown.split(QLatin1Char('\n'))
                         .contains(QStringLiteral("| Preprocessed | `old` |")),
                 qPrintable(markdown));
    }
    const QByteArray hover = requestFrame(6, QStringLiteral("textDocument/hover"), hovered);
    const QByteArray changed = notificationFrame(
            QStringLiteral("textDocument/didChange"),
            changeParams(2, { change(rangeOf(0, 9, 0, 12), QStringLiteral("new")) }));
    client.sendRaw(hoverFirst ? hover + changed : changed + hover);
    const QJsonObject response = client.nextResponse(6);
    if (errorCode != 0) {
        COMPARE_JSON(
                response,
                (QJsonObject { { QStringLiteral("error"),
                                 QJsonObject { { QStringLiteral("code"), errorCode },
                                               { QStringLiteral("message"),
                                                 QStringLiteral("The document changed") } } } }));
        return;
    }
    const QString markdown = markdownOf(response);
    QVERIFY2(markdown.split(QLatin1Char('\n')).contains(line),
             qPrintable(markdown + QStringLiteral("\n-- lacks: ") + line));
}

// The hover and its cancellation in one write: the server reads the cancellation before the
// hover can be answered, however fast the hover is.
void tst_LspDocuments::cancelledHover_data()
{
    QTest::addColumn<QJsonValue>("cancelled"); // the id the cancellation names
    QTest::addColumn<QJsonObject>("expected"); // the hover's response

    QTest::newRow("the hover's id")
            << QJsonValue(6)
            << QJsonObject { { QStringLiteral("error"),
                               QJsonObject { { QStringLiteral("code"), -32800 } } } };
    // 6 and "6" are two requests' ids.
    QTest::newRow("the same digits as a string: another request")
            << QJsonValue(QStringLiteral("6"))
            << QJsonObject { { QStringLiteral("result"),
                               QJsonObject {
                                       { QStringLiteral("range"), rangeOf(0, 18, 1, 2) } } } };
}

void tst_LspDocuments::cancelledHover()
{
    QFETCH(QJsonValue, cancelled);
    QFETCH(QJsonObject, expected);

    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, oneBreak);
    client.sendRaw(
            requestFrame(6, QStringLiteral("textDocument/hover"), hoverParams(positionAt(0, 19)))
            + notificationFrame(QStringLiteral("$/cancelRequest"),
                                { { QStringLiteral("id"), cancelled } }));
    COMPARE_JSON(client.nextResponse(6), expected);
}

// A change while the check of the version before runs: what that check found is never
// published, and the new version is checked once it is done, its pause over meanwhile.
void tst_LspDocuments::changeDuringCheck()
{
    CheckGate gate;
    QVERIFY(gate.isValid());
    LspClient client(QStringList { QStringLiteral("--lsp") }, gate.environment());
    QVERIFY2(gate.openAndHold(client), "the first version was not checked");
    // Another document's pause, begun after the change's, is over after it: once its check
    // begins, the changed document's pause is over too, while its first check still runs.
    const QString other = QStringLiteral("file:///work/other.xml");
    client.sendRaw(notificationFrame(QStringLiteral("textDocument/didChange"),
                                     changeParams(2, { change({}, QStringLiteral("<R/>")) }))
                   + notificationFrame(QStringLiteral("textDocument/didOpen"),
                                       openParams(other, QStringLiteral("<R/>"), 1)));
    QVERIFY(client.flush());
    QVERIFY2(gate.waitForCheck(), "the other document was not checked");
    QVERIFY(gate.release());
    QVERIFY(gate.release());
    QVERIFY2(gate.waitForCheck(), "the second version was not checked");
    QVERIFY(gate.release());
    const QJsonObject publish = client.nextDiagnostics(uri);
    COMPARE_JSON(publish.value(QStringLiteral("params")).toObject(),
                 (QJsonObject { { QStringLiteral("version"), 2 },
                                { QStringLiteral("diagnostics"), QJsonArray {} } }));
}

// Closed before its check: the code action that waits for it is answered with none, and the
// diagnostics are cleared, for no version.
void tst_LspDocuments::closeAnswersAndClears()
{
    LspClient client;
    QVERIFY(client.startSession());
    client.sendRaw(
            notificationFrame(QStringLiteral("textDocument/didOpen"), openParams(uri, oneBreak, 1))
            + requestFrame(4, QStringLiteral("textDocument/codeAction"),
                           codeActionParams(rangeOf(0, 25, 0, 25)))
            + notificationFrame(QStringLiteral("textDocument/didClose"),
                                { { QStringLiteral("textDocument"), documentId() } }));
    COMPARE_JSON(client.nextResponse(4),
                 (QJsonObject { { QStringLiteral("result"), QJsonArray {} } }));
    const QJsonObject publish = client.nextDiagnostics(uri);
    QVERIFY(!publish.isEmpty());
    QVERIFY(versionOf(publish).isUndefined());
    COMPARE_JSON(diagnosticsOf(publish), QJsonArray {});
}

// shutdown is answered while a check runs, before its diagnostics, and exit does not wait for
// it: the check is held at the gate until the server has gone.
void tst_LspDocuments::shutdownDuringLongCheck()
{
    CheckGate gate;
    QVERIFY(gate.isValid());
    LspClient client(QStringList { QStringLiteral("--lsp") }, gate.environment());
    QVERIFY2(gate.openAndHold(client), "no check began");
    client.request(7, QStringLiteral("shutdown"));
    COMPARE_JSON(client.next(),
                 (QJsonObject { { QStringLiteral("id"), 7 },
                                { QStringLiteral("result"), QJsonValue(QJsonValue::Null) } }));
    client.notify(QStringLiteral("exit"));
    QCOMPARE(client.waitForExit(), 0);
}

// 100 MB in one message: read, checked, and the break at its end placed.
void tst_LspDocuments::largeDocument()
{
    const QString filler = QStringLiteral("<e a=\"x\"/>\n");
    const int lines = 100 * 1000 * 1000 / filler.size();
    QString text = QStringLiteral("<R>\n");
    text.reserve(lines * filler.size() + 64);
    for (int i = 0; i < lines; ++i)
        text += filler;
    text += QStringLiteral("<VALID_ELEMENT TEXT=\"a\nb\"/></R>\n");
    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, text);
    text.clear();
    const QJsonObject publish = client.nextDiagnostics(uri);
    COMPARE_JSON(diagnosticsOf(publish),
                 (QJsonArray { diagnostic(rangeOf(lines + 1, 21, lines + 1, 22),
                                          QStringLiteral("XLB001")) }));
}

QTEST_GUILESS_MAIN(tst_LspDocuments)
#include "tst_lspdocuments.moc"
