/*
 * Runs the built command as a separate process and compares its exit status, standard output and
 * standard error with what each data row expects. The files most rows name are written once by
 * initTestCase() into a temporary folder that the whole class shares, and the golden rows read
 * documents and expected output kept with the tests. Each test reaches the command through run(),
 * which settles the environment, the working directory and the input first. The JSON tests parse
 * the output and reduce it to short strings or lists, so that a failure shows the difference in
 * one line.
 */
#include "commandrun.h"
#include "terminalcolumns.h"

#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <unistd.h>

// The built command run as a user runs it: its table and JSON of the demo document, byte for
// byte, its exit statuses and error lines, and when it colours.
class tst_CompareCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once before the tests, and a slot
    // ending in _data fills the rows for the slot of the same name without it. Renaming one of a
    // pair breaks that link.
    void initTestCase();
    void golden_data();
    void golden();
    void exitStatus_data();
    void exitStatus();
    void color_data();
    void color();
    void jsonErrors_data();
    void jsonErrors();
    void positions_data();
    void positions();
    void domOnlyAttributesInStableOrder();
    void defaultOnlySomeReadingsHave();

private:
    using Run = CommandRun;
    Run run(const QStringList &arguments, const QStringList &environment = {},
            const QByteArray &input = {}, const QString &workingDirectory = {});
    // DIR in an argument or a line stands for the folder of the test's files.
    QString withFolder(QString text) const
    {
        return text.replace(QLatin1String("DIR"), m_dir.path());
    }

    // Shared by the tests and removed with its contents when the test object goes. Tests that
    // write a document of their own here, such as namespaces.xml and default.xml, need names that
    // no other row relies on.
    QTemporaryDir m_dir;
};

namespace {

// The attribute value holds a literal line break. VALID_ELEMENT begins at 1:4, after the three
// characters of <R>, and the records row of exitStatus_data() counts on that place.
const QByteArray wellFormed = "<R><VALID_ELEMENT TEXT=\"a\nb\"/></R>\n";
// INVALID_ELEMENT is still open when </R> comes, so parsing fails there, after one complete
// VALID_ELEMENT has gone by.
const QByteArray malformed = "<R><VALID_ELEMENT TEXT=\"a\"/><INVALID_ELEMENT TEXT=\"b\"></R>\n";

// True if the file opened and took all the bytes. The file closes when the function returns, so
// the content has left its buffer before a command started afterwards reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text in UTF-16, little-endian, after a byte order mark.
QByteArray utf16Document(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    // Each UTF-16 code unit gives two bytes, the low one first: U+65E5 becomes e5 65, and '<'
    // becomes 3c 00. A character outside the basic plane is two QChars and so comes out as its
    // surrogate pair, which is what UTF-16 asks for.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

tst_CompareCommand::Run tst_CompareCommand::run(const QStringList &arguments,
                                                const QStringList &environment,
                                                const QByteArray &input,
                                                const QString &workingDirectory)
{
    CommandSetup setup;
    // The second list names variables whose value in the developer's shell would alter what is
    // compared: COLUMNS the table's width, NO_COLOR the colouring, and the two Qt ones the form
    // and the amount of Qt's own messages on standard error, which exitStatus() compares whole. A
    // test that wants one of them passes it in the first list.
    setup.environment = environmentWith(environment,
                                        { QStringLiteral("COLUMNS"), QStringLiteral("NO_COLOR"),
                                          QStringLiteral("QT_MESSAGE_PATTERN"),
                                          QStringLiteral("QT_LOGGING_RULES") });
    // With no directory given the command starts in the test's folder, so rows can name good.xml
    // bare and expect the same bare name in the output and the error lines. golden() passes the
    // document's own folder for the same reason.
    setup.workingDirectory = workingDirectory.isEmpty() ? m_dir.path() : workingDirectory;
    setup.input = input;
    return runCommand(QStringLiteral(COMMAND_PATH), arguments, setup);
}

void tst_CompareCommand::initTestCase()
{
    // A failure in this function keeps Qt Test from running the tests, so none of them has to
    // check again that its files are there.
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("good.xml")), wellFormed));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("malformed.xml")), malformed));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("unreadable.xml")), wellFormed));
    // No permission bits at all, not even for the owner. The file can still be removed at the end,
    // since that depends on the folder's permissions and not on the file's.
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("unreadable.xml")), {}));
    // A directory whose name ends like a document's, so the rows that name it test how the command
    // treats a folder and not how it treats an ending.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.xml")));
}

void tst_CompareCommand::golden_data()
{
    QTest::addColumn<QString>("document"); // in data/
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("expectedFile");

    // Qt 6's DOM normalizes literal line breaks in attribute values, Qt 5's keeps them, and
    // their messages differ: one golden file per Qt major version.
    const QString suffix = QStringLiteral(".qt" QT_MAJOR);
    // The row holds the bare file name, and golden() recognises the example by comparing with this
    // same expression. The other documents are looked up in data/.
    const QString example = QFileInfo(QStringLiteral(EXAMPLE_PATH)).fileName();
    const QStringList never { QStringLiteral("--color"), QStringLiteral("never") };
    QTest::newRow("table") << example << never << 132
                           << QStringLiteral("data/xml_example.table") + suffix;
    // The width of most terminals, and of any output that is none: each row still shows
    // every reading's line break, or its absence.
    QTest::newRow("at 80") << example << never << 80
                           << QStringLiteral("data/xml_example.table80") + suffix;
    // JSON is not laid out to a width. The 132 is still passed as COLUMNS, but golden() exempts
    // this row from its check for wide lines.
    QTest::newRow("json") << example
                          << QStringList { QStringLiteral("--format"), QStringLiteral("json") }
                          << 132 << QStringLiteral("data/xml_example.json") + suffix;
    // Wide, zero-width and right-to-left characters, values that differ late, an empty value,
    // a missing attribute, and an error after the third element.
    const QString scripts = QStringLiteral("scripts.xml");
    // No layout is named here, so the rows that use this list as it is leave the choice to the
    // command. The table list below adds --layout=table to force one.
    const QStringList twoAttributes = never
            + QStringList { QStringLiteral("--attribute"), QStringLiteral("TEXT"),
                            QStringLiteral("--attribute"), QStringLiteral("NOTE") };
    const QStringList table = twoAttributes + QStringList { QStringLiteral("--layout=table") };
    QTest::newRow("scripts, table at 40")
            << scripts << table << 40 << QStringLiteral("data/scripts.table40") + suffix;
    QTest::newRow("scripts, table at 80")
            << scripts << table << 80 << QStringLiteral("data/scripts.table80") + suffix;
    // This row and the next differ in the width alone: by their golden files, automatic layout
    // gives a table at 200 columns and records at 40.
    QTest::newRow("scripts at 200, auto")
            << scripts << twoAttributes << 200 << QStringLiteral("data/scripts.table200") + suffix;
    QTest::newRow("scripts at 40, auto")
            << scripts << twoAttributes << 40 << QStringLiteral("data/scripts.records40") + suffix;
    QTest::newRow("scripts, records at 80")
            << scripts << twoAttributes + QStringList { QStringLiteral("--layout=records") } << 80
            << QStringLiteral("data/scripts.records80") + suffix;
}

void tst_CompareCommand::golden()
{
    QFETCH(QString, document);
    QFETCH(QStringList, arguments);
    QFETCH(int, columns);
    QFETCH(QString, expectedFile);

    // The example comes from a path set by the build, the other documents from beside the test.
    // QFINDTESTDATA gives an empty string for a file it cannot find, which the next check turns
    // into a failure that names the document.
    const QString documentPath = document == QFileInfo(QStringLiteral(EXAMPLE_PATH)).fileName()
            ? QStringLiteral(EXAMPLE_PATH)
            : QFINDTESTDATA(QStringLiteral("data/") + document);
    QVERIFY2(!documentPath.isEmpty(), qPrintable(document));
    // The output starts with the document's path as it was given. Running in the document's folder
    // with a bare name keeps the location of the source tree out of the golden files.
    const Run result =
            run(arguments + QStringList { document }, { QStringLiteral("COLUMNS=%1").arg(columns) },
                {}, QFileInfo(documentPath).path());
    // Standard error is compared before the status, because the first failed comparison ends the
    // test: the report then shows the command's message and not just a number.
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // The output must equal the golden file as well, so this check also guards the golden files
    // themselves: one regenerated with a row too wide for its terminal would match the output and
    // still fail here.
    const QStringList wide = linesWiderThan(QString::fromUtf8(result.out), columns);
    QVERIFY2(wide.isEmpty() || arguments.contains(QStringLiteral("json")),
             qPrintable(wide.join(QLatin1Char('\n'))));
    QFile expected(QFINDTESTDATA(expectedFile));
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expectedFile));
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
    // Root reads a file whatever its permission bits say, so under root the command would succeed
    // and the row would fail. It is left out there.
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
    // The expected start stops in the middle of the file's object: it pins the version, the layout
    // of the first lines and the path "-", and leaves the readings to the golden files.
    QTest::newRow("standard input as JSON")
            << QStringList { QStringLiteral("--format"), QStringLiteral("json"),
                             QStringLiteral("-") }
            << wellFormed << 0 << QString()
            << QStringLiteral("{\"version\":1,\"files\":[\n{\"path\":\"-\"");
    // A document that does not parse is what the command is for, no error of its own.
    QTest::newRow("malformed document")
            << QStringList { QStringLiteral("malformed.xml") } << QByteArray() << 0 << QString()
            << QStringLiteral("malformed.xml\n");
    // Added to errors in how the command was called, and not to those about a file, such as a
    // missing one. It begins with a line break because it ends the message's own line.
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
    QTest::newRow("unknown layout")
            << QStringList { QStringLiteral("--layout=wide"), QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("unknown layout 'wide' (table, records or auto)") + tryHelp
            << QString();
    // Both options are valid alone. It is the combination that is refused, and nothing may reach
    // standard output.
    QTest::newRow("--layout with JSON")
            << QStringList { QStringLiteral("--layout=records"), QStringLiteral("--format=json"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--layout applies to the table only") + tryHelp << QString();
    QTest::newRow("records") << QStringList { QStringLiteral("--layout=records"),
                                              QStringLiteral("good.xml") }
                             << QByteArray() << 0 << QString()
                             << QStringLiteral("good.xml\n-[ 1:4  VALID_ELEMENT  TEXT ]\n");
    QTest::newRow("no file") << QStringList() << QByteArray() << 2
                             << prefix + QStringLiteral("no file given") + tryHelp << QString();
    // The same file named twice still counts as two, since the rule is about the arguments given
    // and not about distinct files.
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
    // The comparison accepts table, but --check has a set of formats of its own, and the message
    // has to list that set and not the comparison's.
    QTest::newRow("--check in the comparison's format")
            << QStringList { QStringLiteral("--check"), QStringLiteral("--format=table"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix
                    + QStringLiteral("unknown format 'table' for --check (text, concise, json, "
                                     "sarif or github)")
                    + tryHelp
            << QString();
    QTest::newRow("--format with --fix")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("--format=json"),
                             QStringLiteral("good.xml") }
            << QByteArray() << 2
            << prefix + QStringLiteral("--format does not apply to --fix") + tryHelp << QString();
    // 0 is the largest whole number below the allowed range, so this row tests the bound itself.
    // The message quotes the value as it was typed.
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
            << prefix + QStringLiteral("--exclude needs --check, --fix or --port") + tryHelp << QString();
    QTest::newRow("--fix of a folder to standard output")
            << QStringList { QStringLiteral("--fix"), QStringLiteral("folder.xml") } << QByteArray()
            << 2 << prefix + QStringLiteral("--fix of a folder needs --in-place") + tryHelp
            << QString();
    // The wording and status match the missing file of a plain comparison, without the hint about
    // --help.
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

    // A fixed width, so that the start of the output does not depend on the terminal the tests are
    // run from.
    const Run result = run(arguments, { QStringLiteral("COLUMNS=100") }, input);
    QCOMPARE(QString::fromUtf8(result.err), err);
    QCOMPARE(result.status, status);
    QVERIFY2(result.out.startsWith(outStart.toUtf8()), result.out.constData());
    // Any output starts with an empty string, so the check above proves nothing for a row that
    // expects no output. Such a row has to find standard output empty.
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
    // An explicit choice wins over the environment's, as no-color.org asks; auto gives way.
    QTest::newRow("always, NO_COLOR")
            << QStringList { always, file } << QStringList { noColor } << true;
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
    // ESC and '[' open a terminal control sequence. The document holds no ESC character, so
    // finding the pair means the command added colour.
    QCOMPARE(result.out.contains("\x1b["), colored);
}

void tst_CompareCommand::jsonErrors_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("position"); // where every reading places its error

    // There is no character to stop at in an empty document, yet the place is still 1:1 and not
    // 0:0.
    QTest::newRow("empty document") << QByteArray() << QStringLiteral("1:1");
    // The readers agree: the column of the character they stopped at, counted from 1.
    QTest::newRow("bad reference") << QByteArray("<R>&</R>") << QStringLiteral("1:5");
    // The second line puts <R> in columns 1 to 3 and </Q> in 4 to 7, so 2:7 is the '>' that
    // completes the wrong end tag. In the row above, '&' is in column 4 and 1:5 is the '<' found
    // where a name had to follow.
    QTest::newRow("tag mismatch") << QByteArray("<?xml version=\"1.0\"?>\n<R></Q>")
                                  << QStringLiteral("2:7");
}

// Each error object keeps all its keys, its place counted from 1.
void tst_CompareCommand::jsonErrors()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, position);

    const Run result = run({ QStringLiteral("--format=json"), QStringLiteral("-") }, {}, document);
    QCOMPARE(result.status, 0);
    // A missing key or a wrong type along this chain gives an empty object instead of a crash, so
    // output of the wrong shape ends in the check below, which prints it.
    const QJsonObject errors = QJsonDocument::fromJson(result.out)
                                       .object()
                                       .value(QLatin1String("files"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QLatin1String("errors"))
                                       .toObject();
    QVERIFY2(!errors.isEmpty(), result.out.constData());
    // QJsonObject::keys() returns its keys sorted, so this list has to stay in alphabetical order.
    // A key added to the error object or dropped from it fails the comparison.
    const QStringList keys { QStringLiteral("afterIndex"), QStringLiteral("column"),
                             QStringLiteral("kind"),       QStringLiteral("line"),
                             QStringLiteral("message"),    QStringLiteral("text") };
    for (auto error = errors.constBegin(); error != errors.constEnd(); ++error) {
        const QJsonObject object = error.value().toObject();
        QCOMPARE(object.keys(), keys);
        QVERIFY2(!object.value(QLatin1String("message")).toString().isEmpty(),
                 qPrintable(error.key()));
        // The exact place is compared for these two readings. Any other is held to the weaker
        // rules below: a column of at least 1, and a text that quotes the same line and column as
        // the separate fields.
        if (error.key() == QLatin1String("plain") || error.key() == QLatin1String("simple")) {
            QCOMPARE(QStringLiteral("%1:%2")
                             .arg(object.value(QLatin1String("line")).toInt())
                             .arg(object.value(QLatin1String("column")).toInt()),
                     position);
        }
        QVERIFY(object.value(QLatin1String("column")).toInt() >= 1);
        QVERIFY(object.value(QLatin1String("text"))
                        .toString()
                        .contains(QStringLiteral("%1:%2")
                                          .arg(object.value(QLatin1String("line")).toInt())
                                          .arg(object.value(QLatin1String("column")).toInt())));
    }
}

void tst_CompareCommand::positions_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // "NAME LINE:COLUMN READINGS" per element

    const QStringList none;
    QTest::newRow("root after the prolog")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- c -->\n\n   <VALID_ELEMENT TEXT=\"x\">\n"
                          "  <VALID_ELEMENT TEXT=\"y\"/></VALID_ELEMENT>")
            << none << QStringList { "VALID_ELEMENT 4:4 5", "VALID_ELEMENT 5:3 5" };
    QTest::newRow("after an entity of several lines") << QByteArray(
            "<!DOCTYPE r [<!ENTITY e \"a\nb\nc\">]>\n<r>&e;<VALID_ELEMENT TEXT=\"1\"/>"
            "</r>") << none << QStringList { "VALID_ELEMENT 4:7 5" };
    // An element of an entity's text stands where the reference does.
    QTest::newRow("element from an entity")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='in'/>\">]>\n<r>\n"
                          "  x &e; <VALID_ELEMENT TEXT=\"after\"/></r>")
            << none << QStringList { "VALID_ELEMENT 3:5 5", "VALID_ELEMENT 3:9 5" };
    QTest::newRow("columns in characters, UTF-16")
            << utf16Document(QString::fromUtf8("<r>\n\xe6\x97\xa5\xe6\x9c\xac "
                                               "<VALID_ELEMENT TEXT=\"v\"/></r>"))
            << none << QStringList { "VALID_ELEMENT 2:4 4" };
    // A prefixed NAME takes the qualified name in every reading.
    const QByteArray stylesheet("<xsl:stylesheet xmlns:xsl=\"urn:x\">\n"
                                "<xsl:strip-space elements=\"a\"/>\n<strip-space elements=\"b\"/>\n"
                                "</xsl:stylesheet>\n");
    // The elements looked for carry an attribute called elements and no TEXT, so both rows have to
    // ask for it by name.
    const QStringList attribute { QStringLiteral("--attribute"), QStringLiteral("elements") };
    QTest::newRow("prefixed name")
            << stylesheet
            << QStringList { QStringLiteral("--element"), QStringLiteral("xsl:strip-space") }
                    + attribute
            << QStringList { "xsl:strip-space 2:1 5" };
    QTest::newRow("local name") << stylesheet
                                << QStringList { QStringLiteral("--element"),
                                                 QStringLiteral("strip-space") }
                    + attribute << QStringList { "strip-space 2:1 3", "strip-space 3:1 5" };
}

// Where each element's start tag begins, as the JSON and the table give it, and how many
// readings report it.
void tst_CompareCommand::positions()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    const Run result =
            run(arguments + QStringList { QStringLiteral("--format=json"), QStringLiteral("-") },
                {}, document);
    QCOMPARE(result.status, 0);
    const QJsonArray elements = QJsonDocument::fromJson(result.out)
                                        .object()
                                        .value(QLatin1String("files"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("elements"))
                                        .toArray();
    QStringList found;
    for (const QJsonValue &element : elements) {
        const QJsonObject object = element.toObject();
        // The readings are counted as the keys in the first attribute's values. A null value keeps
        // its key and is counted, while a reading that did not report the element has no key. For
        // the first row this builds "VALID_ELEMENT 4:4 5".
        found.append(QStringLiteral("%1 %2:%3 %4")
                             .arg(object.value(QLatin1String("name")).toString())
                             .arg(object.value(QLatin1String("line")).toInt())
                             .arg(object.value(QLatin1String("column")).toInt())
                             .arg(object.value(QLatin1String("attributes"))
                                          .toArray()
                                          .at(0)
                                          .toObject()
                                          .value(QLatin1String("values"))
                                          .toObject()
                                          .size()));
    }
    QCOMPARE(found, expected);
    // A second run over the same input, now as a table, so that both formats are held to the same
    // places.
    const Run table = run(QStringList { QStringLiteral("-") } + arguments,
                          { QStringLiteral("COLUMNS=100") }, document);
    for (const QString &element : expected) {
        // The second word of the expected string, such as 4:4 from "VALID_ELEMENT 4:4 5". This
        // works as long as no element name in the rows contains a space. The line break before it
        // and the space after it keep 4:4 from matching inside 14:4 or 4:40.
        const QString position = element.section(QLatin1Char(' '), 1, 1);
        QVERIFY2(table.out.contains("\n" + position.toUtf8() + ' '), table.out.constData());
    }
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
    // A single run could come out in the right order by chance, so the command is run under three
    // settings and each list is checked by itself.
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
        // In the document b stands between the declarations, and those come as c, a, d, b and then
        // the default one, so neither document order nor a plain hash order gives this list. The
        // bare xmlns sorts before the prefixed names because it is the start of each of them.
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
    // a is written in the tag and d comes from the DTD. The written one is first, so index 1 below
    // is the default.
    QCOMPARE(attributes.size(), 2);
    const QJsonObject values =
            attributes.at(1).toObject().value(QStringLiteral("values")).toObject();
    QCOMPARE(attributes.at(1).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("d"));
    // All five readings have a key here, including the one without a value.
    QCOMPARE(values.size(), 5);
    QCOMPARE(values.value(QStringLiteral("plain")).toString(), QStringLiteral("x"));
    // isNull() is false for a key that is absent, so this also proves that the reading was listed.
    QVERIFY(values.value(QStringLiteral("simple")).isNull());
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QVERIFY(values.value(QStringLiteral("dom")).isNull());
    // Here the DOM has no value either, the same as the simple reader to its left, so its cell is
    // the sign for a repeat.
    const QByteArray row("1:40 r d x = = (none) =");
#else
    QCOMPARE(values.value(QStringLiteral("dom")).toString(), QStringLiteral("x"));
    // The root starts at column 40, after the 39 characters of the DOCTYPE. A '=' repeats the cell
    // on its left, so the DOM's x is written out again: its neighbour is (none), although the
    // first reading has the same x.
    const QByteArray row("1:40 r d x = = (none) x");
#endif

    const Run table = run(
            { QStringLiteral("--all"), QStringLiteral("--color"), QStringLiteral("never"), path });
    QCOMPARE(table.status, 0);
    const QList<QByteArray> lines = table.out.split('\n');
    // The row for d is the fourth line, and at(3) needs that many lines to exist. On failure the
    // whole output is shown.
    QVERIFY2(lines.size() > 3, table.out.constData());
    // simplified() reduces each run of spaces to one, so the comparison is about the cells and not
    // about the column widths.
    QCOMPARE(lines.at(3).simplified(), row);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included after the class, because a class with Q_OBJECT defined in a source file gets its
// meta-object code from there.
QTEST_GUILESS_MAIN(tst_CompareCommand)
#include "tst_comparecommand.moc"
