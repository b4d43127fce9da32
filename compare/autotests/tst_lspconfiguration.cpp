/*
 * Runs the command line tool twice over one SVG text, once as a checker and once as a language
 * server, and compares the line and rule of each finding. Both outputs are reduced to the same
 * "LINE CODE" strings, counted from 0, so a single expected list serves both. Two further tests
 * drive only the server: one changes the configuration file and the editor's settings while the
 * document stays open, the other gives it a configuration file with an unknown rule. Each test,
 * and each data row, has its own temporary folder and its own server, so no configuration carries
 * over.
 */
#include "commandrun.h"
#include "lspclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The language server checks what --check checks: by default, with the configuration file that
// applies to the document's path, with the editor's settings, and again when either changes.
class tst_LspConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its "_data" slot by name: sameAsCheck() runs once for each row
    // that sameAsCheck_data() adds.
    void sameAsCheck_data();
    void sameAsCheck();
    void reload();
    void badConfiguration();
};

namespace {

// The file is closed, and so flushed, when the function returns, so a process that is started or
// notified afterwards reads the whole content.
bool writeFile(const QString &path, const QByteArray &content)
{
    // The result is not looked at because open() fails in turn where the folder is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// "LINE CODE" of each published diagnostic, from 0: the server places a break's range on the
// break's own line, as editors show it, so its characters are not --check's column.
QStringList publishedFindings(const QJsonObject &publish)
{
    // A missing key gives an empty object or array at each step, so an empty message gives an
    // empty list. The expected lists here all hold a finding, so that fails the comparison.
    QStringList found;
    for (const QJsonValue &value : publish.value(QStringLiteral("params"))
                                           .toObject()
                                           .value(QStringLiteral("diagnostics"))
                                           .toArray()) {
        const QJsonObject diagnostic = value.toObject();
        const QJsonObject start = diagnostic.value(QStringLiteral("range"))
                                          .toObject()
                                          .value(QStringLiteral("start"))
                                          .toObject();
        found.append(QStringLiteral("%1 %2")
                             .arg(start.value(QStringLiteral("line")).toInt())
                             .arg(diagnostic.value(QStringLiteral("code")).toString()));
    }
    return found;
}

// The same of --check's JSON, its lines from 1 made from 0.
QStringList checkFindings(const QStringList &arguments, const QString &path)
{
    const CommandRun check =
            runCommand(QStringLiteral(COMMAND_PATH),
                       QStringList { QStringLiteral("--check"), QStringLiteral("--format"),
                                     QStringLiteral("json") }
                               + arguments + QStringList { path });
    // The failure stands in for the findings, so that the caller's QCOMPARE prints why the command
    // did not run.
    if (!check.failure.isEmpty())
        return { check.failure };
    QStringList found;
    const QJsonArray diagnostics = QJsonDocument::fromJson(check.out)
                                           .object()
                                           .value(QStringLiteral("diagnostics"))
                                           .toArray();
    for (const QJsonValue &value : diagnostics) {
        const QJsonObject diagnostic = value.toObject();
        found.append(QStringLiteral("%1 %2")
                             .arg(diagnostic.value(QStringLiteral("line")).toInt() - 1)
                             .arg(diagnostic.value(QStringLiteral("code")).toString()));
    }
    return found;
}

// Under the protocol a server may register for watched files only with a client that declares
// dynamicRegistration; reload() waits for that registration.
QJsonObject watchingCapabilities()
{
    return QJsonObject {
        { QStringLiteral("workspace"),
          QJsonObject { { QStringLiteral("didChangeWatchedFiles"),
                          QJsonObject { { QStringLiteral("dynamicRegistration"), true } } } } }
    };
}

// By line from 0: the line feed in d is on 1 (XLB001), the tab in t on 2 (XLB004), the suppression
// comment on 3, the line feed it suppresses in title on 4, and the lone carriage return in a on 5
// (XLB003). Moving a line changes the expected lists of all the tests here.
const QString svgText = QStringLiteral("<svg>\n<path d=\"M 0\n0\" t=\"a\tb\"/>\n"
                                       "<!-- xmllinebreaks-disable-next-tag -->\n"
                                       "<g title=\"x\ny\"/><e a=\"\r\"/></svg>\n");

} // namespace

void tst_LspConfiguration::sameAsCheck_data()
{
    QTest::addColumn<QStringList>("arguments"); // of both --lsp and --check
    QTest::addColumn<QByteArray>("configuration"); // .xmllinebreaks.ini beside the document
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("defaults") << QStringList() << QByteArray()
                              << QStringList { "1 XLB001", "2 XLB004", "5 XLB003" };
    QTest::newRow("a configuration file")
            << QStringList() << QByteArray("ignore-attributes = d\nignore = XLB003\n")
            << QStringList { "2 XLB004" };
    // The document is in icons/, below the configuration file's folder, and the pattern still has
    // to match it.
    QTest::newRow("a per-path section")
            << QStringList() << QByteArray("[path:*.svg]\nignore = XLB004\n")
            << QStringList { "1 XLB001", "5 XLB003" };
    // The file alone would drop the one finding expected here; --select also leaves out the rules
    // it does not name.
    QTest::newRow("the command line over the file")
            << QStringList { QStringLiteral("--select"), QStringLiteral("XLB004") }
            << QByteArray("ignore = XLB004\n") << QStringList { "2 XLB004" };
    // The same file as in the row before, now without effect: the findings are those of the
    // defaults.
    QTest::newRow("no file") << QStringList { QStringLiteral("--no-config") }
                             << QByteArray("ignore = XLB004\n")
                             << QStringList { "1 XLB001", "2 XLB004", "5 XLB003" };
    QTest::newRow("element and attribute named")
            << QStringList { QStringLiteral("--element"), QStringLiteral("path"),
                             QStringLiteral("--attribute"), QStringLiteral("t") }
            << QByteArray() << QStringList { "2 XLB004" };
    // The suppression's rules are not selected: it suppresses nothing.
    QTest::newRow("unused suppressions selected")
            << QStringList { QStringLiteral("--select"), QStringLiteral("XLB006") } << QByteArray()
            << QStringList { "3 XLB006" };
}

void tst_LspConfiguration::sameAsCheck()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, configuration);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icons/icon.svg"));
    // --check reads this file from disk, while the server is sent the same text in client.open().
    QVERIFY(writeFile(path, svgText.toUtf8()));
    // An empty configuration means that no file is written, not that an empty one is.
    if (!configuration.isEmpty())
        QVERIFY(writeFile(dir.filePath(QStringLiteral(".xmllinebreaks.ini")), configuration));

    // The command's findings come first: a wrong expectation fails here, before a server is
    // started.
    QCOMPARE(checkFindings(arguments, path), expected);
    LspClient client(QStringList { QStringLiteral("--lsp") } + arguments);
    QVERIFY(client.startSession());
    const QString uri = QUrl::fromLocalFile(path).toString();
    client.open(uri, svgText);
    QCOMPARE(publishedFindings(client.nextDiagnostics(uri)), expected);
}

// A changed file, told of by the client, and the editor's settings, at initialize and changed.
void tst_LspConfiguration::reload()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.svg"));
    const QString ini = dir.filePath(QStringLiteral(".xmllinebreaks.ini"));
    QVERIFY(writeFile(ini, "ignore = XLB004\n"));
    const QString uri = QUrl::fromLocalFile(path).toString();

    // startSession() is not used, since this test sends its own initialize request with settings
    // in it.
    LspClient client;
    QVERIFY(client.started());
    QJsonObject initialize { { QStringLiteral("processId"), QJsonValue() },
                             { QStringLiteral("rootUri"),
                               QUrl::fromLocalFile(dir.path()).toString() },
                             { QStringLiteral("capabilities"), watchingCapabilities() },
                             { QStringLiteral("initializationOptions"),
                               QJsonObject { { QStringLiteral("ignore-attributes"),
                                               QJsonArray { QStringLiteral("d") } } } } };
    client.request(1, QStringLiteral("initialize"), initialize);
    // The protocol has the client wait for this response before it sends "initialized".
    QVERIFY(!client.nextResponse(1).isEmpty());
    client.notify(QStringLiteral("initialized"));
    // The client is asked to watch the configuration files.
    const QJsonObject registration = client.nextWhere([](const QJsonObject &message) {
        return message.value(QStringLiteral("method")).toString()
                == QLatin1String("client/registerCapability");
    });
    COMPARE_JSON(registration.value(QStringLiteral("params")),
                 (QJsonObject {
                         { QStringLiteral("registrations"),
                           QJsonArray { QJsonObject {
                                   { QStringLiteral("method"),
                                     QStringLiteral("workspace/didChangeWatchedFiles") } } } } }));
    // The document is never written to disk in this test: its path serves to find the
    // configuration file, and its text comes from the client.
    client.open(uri, svgText);
    // Both sources apply together: the editor's settings drop the line feed in d, the file drops
    // XLB004.
    QCOMPARE(publishedFindings(client.nextDiagnostics(uri)), QStringList { "5 XLB003" });

    // The file is rewritten before the notification, so that the server finds the new content when
    // it reads it again.
    QVERIFY(writeFile(ini, "ignore = XLB003\n"));
    client.notify(
            QStringLiteral("workspace/didChangeWatchedFiles"),
            QJsonObject { { QStringLiteral("changes"),
                            QJsonArray { QJsonObject {
                                    { QStringLiteral("uri"), QUrl::fromLocalFile(ini).toString() },
                                    { QStringLiteral("type"), 2 } } } } });
    // No change of the document is sent: the server publishes again by itself. XLB004 is back,
    // XLB003 is gone, and the editor's ignore-attributes still holds.
    QCOMPARE(publishedFindings(client.nextDiagnostics(uri)), QStringList { "2 XLB004" });

    // Settings under the section's name, as VS Code sends them, with a section of their own.
    client.notify(
            QStringLiteral("workspace/didChangeConfiguration"),
            QJsonObject {
                    { QStringLiteral("settings"),
                      QJsonObject {
                              { QStringLiteral("xmllinebreaks"),
                                QJsonObject {
                                        { QStringLiteral("path:*.svg"),
                                          QJsonObject { { QStringLiteral("ignore"),
                                                          QStringLiteral("XLB004") } } } } } } } });
    // The new settings replace those of initialize, so the line feed in d is reported again. Their
    // path section drops XLB004, and the file still drops XLB003.
    QCOMPARE(publishedFindings(client.nextDiagnostics(uri)), QStringList { "1 XLB001" });
}

// A file that cannot be taken is said, at its line, and the document is still checked.
void tst_LspConfiguration::badConfiguration()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.svg"));
    const QString ini = dir.filePath(QStringLiteral(".xmllinebreaks.ini"));
    QVERIFY(writeFile(ini, "\nignore = XLB040\n"));
    const QString uri = QUrl::fromLocalFile(path).toString();

    LspClient client;
    QVERIFY(client.startSession());
    client.open(uri, svgText);
    const QJsonObject shown = client.nextWhere([](const QJsonObject &message) {
        return message.value(QStringLiteral("method")).toString()
                == QLatin1String("window/showMessage");
    });
    const QString message = shown.value(QStringLiteral("params"))
                                    .toObject()
                                    .value(QStringLiteral("message"))
                                    .toString();
    // Only the start is compared, so the message may go on after the rule's name.
    QVERIFY2(message.startsWith(ini
                                + QStringLiteral(":2: error: key 'ignore': unknown rule "
                                                 "'XLB040'")),
             qPrintable(message));
    // The same findings as with no configuration at all: the rejected key leaves the defaults in
    // force.
    QCOMPARE(publishedFindings(client.nextDiagnostics(uri)),
             (QStringList { "1 XLB001", "2 XLB004", "5 XLB003" }));
}

QTEST_GUILESS_MAIN(tst_LspConfiguration)
#include "tst_lspconfiguration.moc"
