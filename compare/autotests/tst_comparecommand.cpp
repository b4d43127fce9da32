#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

// The built command run as a user runs it: its table and JSON of the demo document, byte for
// byte, its exit statuses and error lines, and when it colours.
class tst_CompareCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void golden_data();
    void golden();
    void exitStatus_data();
    void exitStatus();
    void color_data();
    void color();
    void domOnlyAttributesInStableOrder();
    void defaultOnlySomeReadingsHave();

private:
    struct Run
    {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList &arguments, const QStringList &environment = {},
            const QByteArray &input = {}, const QString &workingDirectory = {});
    // DIR in an argument or a line stands for the folder of the test's files.
    QString withFolder(QString text) const
    {
        return text.replace(QLatin1String("DIR"), m_dir.path());
    }

    QTemporaryDir m_dir;
};

namespace {

const QByteArray wellFormed = "<R><VALID_ELEMENT TEXT=\"a\nb\"/></R>\n";
const QByteArray malformed = "<R><VALID_ELEMENT TEXT=\"a\"/><INVALID_ELEMENT TEXT=\"b\"></R>\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

tst_CompareCommand::Run tst_CompareCommand::run(const QStringList &arguments,
                                                const QStringList &environment,
                                                const QByteArray &input,
                                                const QString &workingDirectory)
{
    QProcess command;
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "COLUMNS", "NO_COLOR", "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES" })
        processEnvironment.remove(QString::fromLatin1(name));
    for (const QString &setting : environment)
        processEnvironment.insert(setting.section(QLatin1Char('='), 0, 0),
                                  setting.section(QLatin1Char('='), 1));
    command.setProcessEnvironment(processEnvironment);
    command.setWorkingDirectory(workingDirectory.isEmpty() ? m_dir.path() : workingDirectory);
    command.start(QStringLiteral(COMMAND_PATH), arguments);
    Run result;
    if (!command.waitForStarted())
        return result;
    command.write(input);
    command.closeWriteChannel();
    if (!command.waitForFinished(60000) || command.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = command.exitCode();
    result.out = command.readAllStandardOutput();
    result.err = command.readAllStandardError();
    return result;
}

void tst_CompareCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("good.xml")), wellFormed));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("malformed.xml")), malformed));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("unreadable.xml")), wellFormed));
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("unreadable.xml")), {}));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.xml")));
}

void tst_CompareCommand::golden_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedFile");

    // Qt 6's DOM normalizes literal line breaks in attribute values, Qt 5's keeps them: one
    // golden file per Qt major version.
    const QString suffix = QStringLiteral(".qt" QT_MAJOR);
    QTest::newRow("table") << QStringList { QStringLiteral("--color"), QStringLiteral("never"),
                                            QStringLiteral("xml_example.xml") }
                           << QStringLiteral("data/xml_example.table") + suffix;
    QTest::newRow("json") << QStringList { QStringLiteral("--format"), QStringLiteral("json"),
                                           QStringLiteral("xml_example.xml") }
                          << QStringLiteral("data/xml_example.json") + suffix;
}

void tst_CompareCommand::golden()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedFile);

    QFile expected(QFINDTESTDATA(expectedFile));
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expectedFile));
    const Run result = run(arguments, { QStringLiteral("COLUMNS=132") }, {},
                           QFileInfo(QStringLiteral(EXAMPLE_PATH)).path());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, expected.readAll());
}

void tst_CompareCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // the whole standard error, DIR for the folder
    QTest::addColumn<QString>("outStart"); // how standard output begins

    const QString prefix = QStringLiteral("xmllinebreaks-compare: ");
    QTest::newRow("good file") << QStringList { QStringLiteral("good.xml") } << QByteArray() << 0
                               << QString() << QStringLiteral("good.xml\n");
    QTest::newRow("no such file") << QStringList { QStringLiteral("missing.xml") } << QByteArray()
                                  << 2
                                  << prefix
                    + QStringLiteral("missing.xml: No such file or directory\n")
                                  << QString();
    if (geteuid() != 0) {
        QTest::newRow("unreadable file")
                << QStringList { QStringLiteral("unreadable.xml") } << QByteArray() << 2
                << prefix + QStringLiteral("unreadable.xml: Permission denied\n") << QString();
    }
    QTest::newRow("a folder") << QStringList { QStringLiteral("folder.xml") } << QByteArray() << 2
                              << prefix + QStringLiteral("folder.xml: Is a directory\n")
                              << QString();
    // The missing file is named, and the good one after it still compared.
    QTest::newRow("one missing, one good")
            << QStringList { QStringLiteral("missing.xml"), QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("missing.xml: No such file or directory\n")
            << QStringLiteral("good.xml\n");
    QTest::newRow("standard input") << QStringList { QStringLiteral("-") } << wellFormed << 0
                                    << QString() << QStringLiteral("-\n");
    QTest::newRow("standard input as JSON")
            << QStringList { QStringLiteral("--format"), QStringLiteral("json"),
                             QStringLiteral("-") }
            << wellFormed << 0 << QString()
            << QStringLiteral("{\"version\":1,\"files\":[\n{\"path\":\"-\"");
    // A document that does not parse is what the command is for, no error of its own.
    QTest::newRow("malformed document")
            << QStringList { QStringLiteral("malformed.xml") } << QByteArray() << 0 << QString()
            << QStringLiteral("malformed.xml\n");
    const QString tryHelp =
            QStringLiteral("\nTry 'xmllinebreaks-compare --help' for more information.\n");
    QTest::newRow("unknown option")
            << QStringList { QStringLiteral("--frobnicate"), QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("Unknown option 'frobnicate'.") + tryHelp << QString();
    QTest::newRow("unknown format")
            << QStringList { QStringLiteral("--format=xml"), QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("unknown format 'xml' (table or json)") + tryHelp
            << QString();
    QTest::newRow("no file") << QStringList() << QByteArray() << 2
                             << prefix + QStringLiteral("no file given") + tryHelp << QString();
    QTest::newRow("--fix of two files")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("good.xml"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--fix without --in-place takes exactly one file") + tryHelp
            << QString();
    QTest::newRow("--in-place of standard input")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("--in-place"),
                             QStringLiteral("-") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--in-place cannot replace standard input") + tryHelp
            << QString();
    QTest::newRow("--check in the comparison's format")
            << QStringList { QStringLiteral("--check"), QStringLiteral("--format=table"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix
                    + QStringLiteral("unknown format 'table' for --check (text, json, sarif or "
                                     "github)")
                    + tryHelp
            << QString();
    QTest::newRow("--format with --fix")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("--format=json"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--format does not apply to --fix") + tryHelp << QString();
    QTest::newRow("--jobs 0") << QStringList { QStringLiteral("--check"),
                                               QStringLiteral("--jobs=0"),
                                               QStringLiteral("good.xml") }
                              << QByteArray() << 2
                              << prefix
                    + QStringLiteral("--jobs takes a number of at least 1, not '0'") + tryHelp
                              << QString();
    QTest::newRow("--exclude without --check")
            << QStringList { QStringLiteral("--exclude=*.svg"), QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--exclude needs --check or --fix") + tryHelp << QString();
    QTest::newRow("--fix of a folder to standard output")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("folder.xml") } << QByteArray()
            << 2 << prefix + QStringLiteral("--fix of a folder needs --in-place") + tryHelp
            << QString();
    QTest::newRow("--check of a missing file")
            << QStringList { QStringLiteral("--check"), QStringLiteral("missing.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("missing.xml: No such file or directory\n") << QString();
}

void tst_CompareCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, outStart);

    const Run result = run(arguments, { QStringLiteral("COLUMNS=100") }, input);
    QCOMPARE(QString::fromUtf8(result.err), err);
    QCOMPARE(result.status, status);
    QVERIFY2(result.out.startsWith(outStart.toUtf8()), result.out.constData());
    if (outStart.isEmpty())
        QCOMPARE(result.out, QByteArray());
}

void tst_CompareCommand::color_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("colored");

    const QString file = QStringLiteral("malformed.xml");
    const QString never = QStringLiteral("--color=never");
    const QString always = QStringLiteral("--color=always");
    const QString noColor = QStringLiteral("NO_COLOR=1");
    // The test's output is no terminal.
    QTest::newRow("auto, not a terminal") << QStringList { file } << QStringList() << false;
    QTest::newRow("always") << QStringList { always, file } << QStringList() << true;
    QTest::newRow("never") << QStringList { never, file } << QStringList() << false;
    QTest::newRow("always, NO_COLOR")
            << QStringList { always, file } << QStringList { noColor } << false;
    QTest::newRow("always, NO_COLOR empty")
            << QStringList { always, file } << QStringList { QStringLiteral("NO_COLOR=") } << true;
}

void tst_CompareCommand::color()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, colored);

    const Run result = run(arguments, environment);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out.contains("\x1b["), colored);
}

void tst_CompareCommand::domOnlyAttributesInStableOrder()
{
    // Only the DOM reports namespace declarations, and it keeps them in a hash: whatever its
    // seed, they come by name, after the attributes the readings report.
    const QString path = m_dir.filePath(QStringLiteral("namespaces.xml"));
    QVERIFY(writeFile(path,
                      "<r xmlns:c=\"urn:c\" xmlns:a=\"urn:a\" b=\"1\" xmlns:d=\"urn:d\" "
                      "xmlns:b=\"urn:b\" xmlns=\"urn:r\"/>"));
    const QStringList arguments { QStringLiteral("--all"), QStringLiteral("--format"),
                                  QStringLiteral("json"), path };
    QStringList names;
    for (const char *seed : { "QT_HASH_SEED=1", "QT_HASH_SEED=2", "QT_HASH_SEED=3" }) {
        const Run result = run(arguments, { QString::fromLatin1(seed) });
        QCOMPARE(result.status, 0);
        const QJsonArray attributes = QJsonDocument::fromJson(result.out)
                                              .object()
                                              .value(QStringLiteral("files"))[0]
                                              .toObject()
                                              .value(QStringLiteral("elements"))[0]
                                              .toObject()
                                              .value(QStringLiteral("attributes"))
                                              .toArray();
        names.clear();
        for (const QJsonValue &attribute : attributes)
            names.append(attribute.toObject().value(QStringLiteral("name")).toString());
        QCOMPARE(names, QStringList({ "b", "xmlns", "xmlns:a", "xmlns:b", "xmlns:c", "xmlns:d" }));
    }
}

void tst_CompareCommand::defaultOnlySomeReadingsHave()
{
    // The stream readings add the DTD's default, the simple reader does not (nor Qt 5's DOM,
    // built on it): it reported the element, so its value is null (the table's "(none)"), not
    // left out.
    const QString path = m_dir.filePath(QStringLiteral("default.xml"));
    QVERIFY(writeFile(path, "<!DOCTYPE r [<!ATTLIST r d CDATA \"x\">]><r a=\"1\"/>"));
    const Run json = run(
            { QStringLiteral("--all"), QStringLiteral("--format"), QStringLiteral("json"), path });
    QCOMPARE(json.status, 0);
    const QJsonArray attributes = QJsonDocument::fromJson(json.out)
                                          .object()
                                          .value(QStringLiteral("files"))[0]
                                          .toObject()
                                          .value(QStringLiteral("elements"))[0]
                                          .toObject()
                                          .value(QStringLiteral("attributes"))
                                          .toArray();
    QCOMPARE(attributes.size(), 2);
    const QJsonObject values =
            attributes.at(1).toObject().value(QStringLiteral("values")).toObject();
    QCOMPARE(attributes.at(1).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("d"));
    QCOMPARE(values.size(), 5);
    QCOMPARE(values.value(QStringLiteral("plain")).toString(), QStringLiteral("x"));
    QVERIFY(values.value(QStringLiteral("simple")).isNull());
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QVERIFY(values.value(QStringLiteral("dom")).isNull());
    const QByteArray row("1:50 r d x = = (none) =");
#else
    QCOMPARE(values.value(QStringLiteral("dom")).toString(), QStringLiteral("x"));
    const QByteArray row("1:50 r d x = = (none) x");
#endif

    const Run table = run(
            { QStringLiteral("--all"), QStringLiteral("--color"), QStringLiteral("never"), path });
    QCOMPARE(table.status, 0);
    const QList<QByteArray> lines = table.out.split('\n');
    QVERIFY2(lines.size() > 3, table.out.constData());
    QCOMPARE(lines.at(3).simplified(), row);
}

QTEST_GUILESS_MAIN(tst_CompareCommand)
#include "tst_comparecommand.moc"
