/*
 * Runs the built command with --port as a child process and compares its standard output, standard
 * error and exit status with exact expectations. Status 0 stands for no difference, 1 for
 * differences and 2 for a failure. The tests share one temporary folder, so files of earlier rows
 * and tests stay there and each test writes again what it depends on. initTestCase() looks for the
 * other build; tests that need it call requireOtherBuild() first and return when it says no. Where
 * the other build has to misbehave, writeFakeBuild() puts a shell script in its place.
 */
#include "commandrun.h"
#include "terminalcolumns.h"

#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#include <sys/stat.h>

// --port run as a user runs it, with the Qt 5 and the Qt 6 build: one small document per cause
// of a difference, the differences each build reports with the other, and the errors when the
// other build is missing or cannot be used.
class tst_PortReport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this one before the other slots, which rely on the path it stores.
    void initTestCase();
    void causes_data();
    void causes();
    void narrowed_data();
    void narrowed();
    void configured_data();
    void configured();
    void configurationFifo_data();
    void configurationFifo();
    void forms_data();
    void forms();
    void widths_data();
    void widths();
    void repeats_data();
    void repeats();
    void folders();
    void otherBuildBesideIt();
    void outputLost_data();
    void outputLost();
    void otherBuildErrors_data();
    void otherBuildErrors();
    void failedComparisons_data();
    void failedComparisons();

private:
    using Run = CommandRun;
    Run run(const QString &program, const QStringList &arguments) const;
    // Gives two results, this build's own run first. It needs m_otherBuild to be set, so
    // requireOtherBuild() has to come before it.
    QVector<Run> runBothWays(const QStringList &arguments) const;
    // False means that a skip or a failure has been recorded already; the caller only has to
    // return.
    bool requireOtherBuild() const;
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // One folder serves the whole run and is deleted with the test object. Commands are started in
    // it, which lets arguments name documents by relative paths.
    QTemporaryDir m_dir;
    QString m_otherGiven; // where the other Qt's build of the command should be
    QString m_otherBuild; // the same, where it is there; else empty
};

namespace {

// QT_MAJOR is a string literal, since it is also joined to other literals below; the number here
// serves messages and file names.
const int otherQtMajor = QStringLiteral(QT_MAJOR) == QLatin1String("5") ? 6 : 5;

// A literal line feed at 2:8, which Qt 6's DOM reads as a space.
const QByteArray lineFeedDocument = "<r>\n<e a=\"x\ny\"/></r>\n";
// Line feeds in a of e (2:8) and b of f (4:8), a tab in b of e (3:8).
const QByteArray threeBreaksDocument = "<r>\n<e a=\"x\ny\" b=\"1\t2\"/>\n<f b=\"p\nq\"/>\n</r>\n";

// Opening for writing only empties an existing file, so a shorter document leaves no tail of the
// one before. The file is closed when the function returns, before a command reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A stand-in for the other build: it says it is built against the other Qt, then does what
// body says.
bool writeFakeBuild(const QString &path, const QByteArray &body)
{
    // A body that starts as a script is the whole script.
    const QByteArray script = body.startsWith("#!") ? body
                                                    : "#!/bin/sh\nif [ \"$1\" = --version ]; then\n"
                                                      "    echo 'xmllinebreaks-compare 1.0 (Qt "
                    + QByteArray::number(otherQtMajor) + ".4.2)'\n    exit 0\nfi\n" + body + '\n';
    // The permissions are set after writeFile() has closed the script: a file still open for
    // writing may be refused when it is executed.
    return writeFile(path, script)
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Each difference as "READING CODE LINE:COLUMN", with " fixable" where --fix removes it.
QStringList differencesOf(const QByteArray &json)
{
    // Output that is no JSON gives an empty list, the same as a report without differences, so
    // callers also compare standard error or the exit status.
    QStringList found;
    const QJsonArray files =
            QJsonDocument::fromJson(json).object().value(QLatin1String("files")).toArray();
    for (const QJsonValue &file : files) {
        for (const QJsonValue &value :
             file.toObject().value(QLatin1String("differences")).toArray()) {
            const QJsonObject difference = value.toObject();
            QString text = QStringLiteral("%1 %2 %3:%4")
                                   .arg(difference.value(QLatin1String("reading")).toString(),
                                        difference.value(QLatin1String("code")).toString())
                                   .arg(difference.value(QLatin1String("line")).toInt())
                                   .arg(difference.value(QLatin1String("column")).toInt());
            // The suffix makes the flag part of the compared text: an expected entry without it
            // demands that the difference is not fixable.
            if (difference.value(QLatin1String("fixable")).toBool())
                text += QLatin1String(" fixable");
            // The order of the output is kept, so the expected lists also fix the order of the
            // differences.
            found.append(text);
        }
    }
    return found;
}

} // namespace

tst_PortReport::Run tst_PortReport::run(const QString &program, const QStringList &arguments) const
{
    CommandSetup setup(m_dir.path());
    // A fixed width keeps the wrapping of tables the same whatever terminal the tests run in;
    // widths() and repeats() set their own with --width.
    setup.environment.insert(QStringLiteral("COLUMNS"), QStringLiteral("100"));
    return runCommand(program, arguments, setup);
}

// --port --format json with these arguments, run by this build with the other and by the other
// with this one.
QVector<tst_PortReport::Run> tst_PortReport::runBothWays(const QStringList &arguments) const
{
    // Both paths have to hold from inside the temporary folder, where the commands run.
    const QStringList builds { QStringLiteral(COMMAND_PATH), m_otherBuild };
    QVector<Run> runs;
    for (int own = 0; own < 2; ++own) {
        // With two entries, 1 - own is the other one: round 0 runs this build and names the other,
        // round 1 swaps them.
        runs.append(run(builds[own],
                        QStringList { QStringLiteral("--port"), QStringLiteral("--format"),
                                      QStringLiteral("json"), QStringLiteral("--other-build"),
                                      builds[1 - own] }
                                + arguments));
    }
    return runs;
}

// The other build is there where both are built; CI builds both, and there it must be.
bool tst_PortReport::requireOtherBuild() const
{
    // An empty path is the one sign of a missing build, since initTestCase() stores nothing for a
    // file that is not there or not executable.
    if (!m_otherBuild.isEmpty())
        return true;
    // Tells the two cases apart: no path was given at all, or there is nothing to run at the path
    // given.
    const QByteArray why = "no Qt " + QByteArray::number(otherQtMajor) + " build of the command"
            + (m_otherGiven.isEmpty() ? QByteArray(": XML_OTHER_BUILD is not set")
                                      : " at " + QFile::encodeName(m_otherGiven))
            + " (scripts/test.sh builds it and sets it)";
    // The functions are called directly because the QFAIL and QSKIP macros hold a plain return,
    // which does not compile in a function that returns bool.
    if (qEnvironmentVariableIsSet("CI"))
        QTest::qFail(why.constData(), __FILE__, __LINE__);
    else
        QTest::qSkip(why.constData(), __FILE__, __LINE__);
    return false;
}

void tst_PortReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The environment variable wins over the path set when the tests were built, which is used
    // only where the variable is not set at all.
    m_otherGiven = qEnvironmentVariable("XML_OTHER_BUILD", QStringLiteral(OTHER_BUILD_PATH));
    // The path is made absolute because the commands run in the temporary folder, where a relative
    // one would lead elsewhere. m_otherGiven keeps the path as it was given, for the message of
    // requireOtherBuild().
    if (!m_otherGiven.isEmpty() && QFileInfo(m_otherGiven).isExecutable())
        m_otherBuild = QFileInfo(m_otherGiven).absoluteFilePath();
}

void tst_PortReport::causes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const QByteArray attlist = "<!DOCTYPE r [<!ATTLIST e t NMTOKENS #IMPLIED w CDATA \"50\">]>\n";
    // A line feed written as a character reference is read the same by both, which is why this row
    // expects nothing.
    QTest::newRow("none") << QByteArray("<r><e a=\"x&#10;y\" b=\"plain\"/></r>\n") << QStringList();
    QTest::newRow("literal line feed")
            << lineFeedDocument << QStringList { "dom XLP001 2:8 fixable" };
    // The CR is the eleventh character of the line, and the pair counts as one break with one
    // difference.
    QTest::newRow("literal CR LF") << QByteArray("<r><e a=\"x\r\ny\"/></r>\n")
                                   << QStringList { "dom XLP001 1:11 fixable" };
    QTest::newRow("literal tab") << QByteArray("<r><e a=\"x\ty\"/></r>\n")
                                 << QStringList { "dom XLP001 1:11 fixable" };
    // The break is in the entity's text, not in the start tag: --fix does not write it.
    QTest::newRow("literal break from an entity")
            << QByteArray("<!DOCTYPE r [<!ENTITY t \"<e a='x\ny'/>\">]>\n<r>&t;</r>\n")
            << QStringList { "dom XLP001 3:4" };
    // The check points at the reference; --fix leaves it, for the value to say what it means.
    QTest::newRow("literal break from an entity reference")
            << QByteArray("<!DOCTYPE r [<!ENTITY t \"x\ny\">]>\n<r><e a=\"1&t;2\"/></r>\n")
            << QStringList { "dom XLP001 3:11" };
    // --fix writes the break in the tag, not the one the entity brings: the difference stays.
    QTest::newRow("literal breaks from an entity and in the tag")
            << QByteArray("<!DOCTYPE r [<!ENTITY t \"x\ny\">]>\n<r><e a=\"&t;1\n2\"/></r>\n")
            << QStringList { "dom XLP001 3:10" };
    // The attribute stands nowhere in the tag, so the place is that of the tag: the fourth column,
    // after the root's three characters.
    QTest::newRow("DTD default") << attlist + "<r><e/></r>\n" << QStringList { "dom XLP002 2:4" };
    // The value "  a   b " becomes "a b" where the declared type is applied. The row gives w
    // itself, or its default would add a second difference.
    QTest::newRow("tokenized value") << attlist + "<r><e t=\"  a   b \" w=\"1\"/></r>\n"
                                     << QStringList { "dom XLP003 2:4" };
    // Both causes would fit this value; it is reported once, as the tokenized one, and without
    // being fixable.
    QTest::newRow("tokenized value with a literal break") << attlist
                    + "<r><e t=\" a\n b\" w=\"1\"/></r>\n" << QStringList { "dom XLP003 2:4" };
    // Column 21 is the last character of the XML declaration, so the refusal is placed before any
    // element.
    QTest::newRow("XML 1.1, refused by Qt 6's DOM")
            << QByteArray("<?xml version=\"1.1\"?>\n<r><e a=\"x\"/></r>\n")
            << QStringList { "dom XLP004 1:21" };
    // What Qt 6's DOM refuses, it reads nothing of: the literal break before it is not compared.
    QTest::newRow("incorrectly encoded, refused by Qt 6's DOM")
            << QByteArray("<r><e a=\"x\ny\"/><f b=\"\xe9\"/></r>\n")
            << QStringList { "dom XLP004 1:2" };
    // Here the older Qt is the one that refuses, so the cause has to work in both directions.
    // Column 23 is the apostrophe itself.
    QTest::newRow("apostrophe in a public identifier, refused by Qt 5's DOM")
            << QByteArray("<!DOCTYPE r PUBLIC \"a ' b\" \"r.dtd\" [\n]>\n<r><e a=\"x\"/></r>\n")
            << QStringList { "dom XLP004 1:23" };
    // The only row in which two readings differ. Each gives an entry of its own at the same tag,
    // the simple reader's first.
    QTest::newRow("character beyond U+FFFF")
            << QByteArray("<r><e a=\"&#x1F600;\"/></r>\n")
            << QStringList { "simple XLP900 1:4", "dom XLP900 1:4" };
    // Both refuse it, in their own words: it reads on neither.
    QTest::newRow("refused by both") << QByteArray("<r><e a=\"x\"></r>\n") << QStringList();
}

// Each build reports the same differences with the other.
void tst_PortReport::causes()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    if (!requireOtherBuild())
        return;
    const QString path = file(QStringLiteral("document.xml"));
    QVERIFY(writeFile(path, document));

    // The expectations name no build, so the same list has to come out whichever one is in charge.
    for (const Run &result : runBothWays({ path })) {
        // Checked first, so that a run that failed shows its message instead of a list that came
        // out empty.
        QVERIFY2(result.err.isEmpty(), result.err.constData());
        QCOMPARE(differencesOf(result.out), expected);
        QCOMPARE(result.status, expected.isEmpty() ? 0 : 1);
    }
}

void tst_PortReport::narrowed_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("an element") << QStringList { QStringLiteral("--element"), QStringLiteral("f") }
                                << QStringList { "dom XLP001 4:8 fixable" };
    QTest::newRow("an attribute") << QStringList {
        QStringLiteral("--attribute"), QStringLiteral("b")
    } << QStringList { "dom XLP001 3:8 fixable", "dom XLP001 4:8 fixable" };
    // Both options have to match: e also has a, and f also has b, but only the tab at 3:8 is in b
    // of e.
    QTest::newRow("both") << QStringList { QStringLiteral("--element"), QStringLiteral("e"),
                                           QStringLiteral("--attribute"), QStringLiteral("b") }
                          << QStringList { "dom XLP001 3:8 fixable" };
    // Leaving f out keeps both attributes of e, while the next row leaves out a and so keeps one
    // break of each element.
    QTest::newRow("an element left out")
            << QStringList { QStringLiteral("--ignore-element"), QStringLiteral("f") }
            << QStringList { "dom XLP001 2:8 fixable", "dom XLP001 3:8 fixable" };
    QTest::newRow("an attribute left out")
            << QStringList { QStringLiteral("--ignore-attribute"), QStringLiteral("a") }
            << QStringList { "dom XLP001 3:8 fixable", "dom XLP001 4:8 fixable" };
    QTest::newRow("a cause selected")
            << QStringList { QStringLiteral("--select"), QStringLiteral("XLP001") }
            << QStringList { "dom XLP001 2:8 fixable", "dom XLP001 3:8 fixable",
                             "dom XLP001 4:8 fixable" };
    // A cause can be selected by its name as well as by its code. None of the three breaks has
    // this one, so nothing is left.
    QTest::newRow("another cause selected")
            << QStringList { QStringLiteral("--select"), QStringLiteral("dtd-default-added") }
            << QStringList();
    QTest::newRow("a cause ignored")
            << QStringList { QStringLiteral("--ignore"), QStringLiteral("XLP001") }
            << QStringList();
    // The check's rules leave the causes as they are; the tab is not what --fix would fix.
    QTest::newRow("a rule of the check selected")
            << QStringList { QStringLiteral("--select"), QStringLiteral("XLB001") }
            << QStringList { "dom XLP001 2:8 fixable", "dom XLP001 3:8", "dom XLP001 4:8 fixable" };
}

// --element and --attribute narrow both builds' readings alike: what the other build is not
// asked for is no difference.
void tst_PortReport::narrowed()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    if (!requireOtherBuild())
        return;
    const QString path = file(QStringLiteral("document.xml"));
    QVERIFY(writeFile(path, threeBreaksDocument));
    // The path comes last, after the options, so each option keeps the value that follows it in
    // its row.
    for (const Run &result : runBothWays(options + QStringList { path })) {
        QVERIFY2(result.err.isEmpty(), result.err.constData());
        QCOMPARE(differencesOf(result.out), expected);
    }
}

void tst_PortReport::configured_data()
{
    QTest::addColumn<QByteArray>("configuration"); // conf/.xmllinebreaks.ini
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error"); // standard error, the folder written as DIR

    // What an unnarrowed run finds, shared by the rows in which the configuration must have no
    // effect.
    const QStringList every { "dom XLP001 2:8 fixable", "dom XLP001 3:8 fixable",
                              "dom XLP001 4:8 fixable" };
    QTest::newRow("no keys") << QByteArray("# nothing\n") << QStringList() << every << QString();
    QTest::newRow("attributes") << QByteArray("attributes = b\n") << QStringList()
                                << QStringList { "dom XLP001 3:8 fixable",
                                                 "dom XLP001 4:8 fixable" }
                                << QString();
    QTest::newRow("elements left out") << QByteArray("ignore-elements = e\n") << QStringList()
                                       << QStringList { "dom XLP001 4:8 fixable" } << QString();
    // The ignored cause applies to files the section's glob matches, document.xml among them; the
    // next row has the same key under a glob that does not match.
    QTest::newRow("a cause ignored in a section") << QByteArray("[path:*.xml]\nignore = XLP001\n")
                                                  << QStringList() << QStringList() << QString();
    QTest::newRow("a section for other files")
            << QByteArray("[path:*.svg]\nignore = XLP001\n") << QStringList() << every << QString();
    QTest::newRow("the check's rules selected, the causes kept")
            << QByteArray("select = XLB001\n") << QStringList()
            << QStringList { "dom XLP001 2:8 fixable", "dom XLP001 3:8", "dom XLP001 4:8 fixable" }
            << QString();
    // Both keys of the file give way: the selected cause is reported although the file ignores it,
    // and a is compared instead of b, which leaves 2:8 alone.
    QTest::newRow("the command line over the file")
            << QByteArray("ignore = XLP001\nattributes = b\n")
            << QStringList { QStringLiteral("--select"), QStringLiteral("XLP001"),
                             QStringLiteral("--attribute"), QStringLiteral("a") }
            << QStringList { "dom XLP001 2:8 fixable" } << QString();
    QTest::newRow("--no-config") << QByteArray("ignore = XLP001\n")
                                 << QStringList { QStringLiteral("--no-config") } << every
                                 << QString();
    // A document left out is worth a note but is no failure, so this row ends with status 0.
    QTest::newRow("the files excluded")
            << QByteArray("exclude = *.xml\n") << QStringList() << QStringList()
            << QStringLiteral("xmllinebreaks-compare: DIR/conf/document.xml: note: left out by "
                              "the exclude glob '*.xml'\n");
    // The message points at the second of the two lines. Nothing is compared, so the list is empty
    // although the document has three breaks.
    QTest::newRow("a key twice")
            << QByteArray("ignore = XLP001\nignore = XLP002\n") << QStringList() << QStringList()
            << QStringLiteral("DIR/conf/.xmllinebreaks.ini:2: error: key 'ignore' given twice, "
                              "first on line 1 (QSettings would keep one of them)\n");
}

// The configuration file that applies to each document, and the command line over it, as
// --check takes them: what both builds compare, and the causes reported.
void tst_PortReport::configured()
{
    QFETCH(QByteArray, configuration);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    if (!requireOtherBuild())
        return;
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("conf")));
    const QString path = file(QStringLiteral("conf/document.xml"));
    QVERIFY(writeFile(path, threeBreaksDocument));
    // Written beside the document and again for each row, which replaces the configuration of the
    // row before.
    QVERIFY(writeFile(file(QStringLiteral("conf/.xmllinebreaks.ini")), configuration));
    for (const Run &result : runBothWays(options + QStringList { path })) {
        // The folder's name changes from run to run, so it is put back to DIR before the texts are
        // compared.
        QCOMPARE(QString::fromUtf8(result.err).replace(m_dir.path(), QStringLiteral("DIR")), error);
        QCOMPARE(differencesOf(result.out), expected);
        // The expected text decides the status: one with "error:" means 2, while a note leaves 0
        // or 1 according to the differences.
        const bool failed = error.contains(QLatin1String("error:"));
        QCOMPARE(result.status, failed ? 2 : expected.isEmpty() ? 0 : 1);
    }
}

void tst_PortReport::configurationFifo_data()
{
    QTest::addColumn<QString>("argument");
    // The two rows reach the same document, once by its own path and once through a folder two
    // levels above the FIFO.
    QTest::addRow("the document named") << QStringLiteral("fifo/sub/document.xml");
    QTest::addRow("found by a walk") << QStringLiteral("fifo");
}

// A FIFO under the configuration's name is refused, not waited on, before any document is
// compared: through the walk's folder too.
void tst_PortReport::configurationFifo()
{
    QFETCH(QString, argument);
    if (!requireOtherBuild())
        return;
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("fifo/sub")));
    QVERIFY(writeFile(file(QStringLiteral("fifo/sub/document.xml")), lineFeedDocument));
    const QString fifo = file(QStringLiteral("fifo/sub/.xmllinebreaks.ini"));
    // The second row finds the FIFO of the first, and mkfifo() fails on a name that exists, so it
    // is made only once.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here: a command
    // that simply opened it would not return.
    const Run result = run(
            QStringLiteral(COMMAND_PATH),
            { QStringLiteral("--port"), QStringLiteral("--other-build"), m_otherBuild, argument });
    QCOMPARE(result.status, 2);
    QCOMPARE(QString::fromUtf8(result.err).replace(m_dir.path(), QStringLiteral("DIR")),
             QStringLiteral("xmllinebreaks-compare: DIR/fifo/sub/.xmllinebreaks.ini: is a FIFO, "
                            "not a regular file: not read\n"));
    // The document has a literal line feed, so an empty output shows that the run stopped before
    // the comparison.
    QVERIFY(result.out.isEmpty());
}

void tst_PortReport::forms_data()
{
    // Empty when --format is not given at all, which has to produce the notes.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("document"); // break.xml
    QTest::addColumn<QByteArray>("expected");

    const QByteArray xml11 = "<?xml version=\"1.1\"?>\n<r><e a=\"x\"/></r>\n";
    // The legend printed between the rows of a table and the explanation of its causes. It is the
    // same for each table here, whether or not a sign is used in it.
    const QByteArray key = "\\n line feed; \\r carriage return; \\t tab; \xe2\x80\xa6 shortened; "
                           "\"\" empty; (none) no such attribute;\n(read) read where the other Qt "
                           "refuses\n";
    QTest::newRow("text") << QString() << lineFeedDocument
                          << QByteArray("break.xml:2:8: note: the DOM: attribute a of element e: "
                                        "Qt 5 \"x\\ny\", Qt 6 \"x y\": Qt 6 reads a literal line "
                                        "break or tab in the value as a space; --fix writes it "
                                        "as a character reference, which both read the same "
                                        "[XLP001]\n");
    // The reader's own words for the error are part of the expected text, place included, while
    // the build that reads the document is named without more.
    QTest::newRow("text of a refusal")
            << QString() << xml11
            << QByteArray("break.xml:1:21: note: the DOM: Qt 6 refuses the document (error at "
                          "1:21: Unsupported XML version.), Qt 5 reads it [XLP004]\n");
    // The line feed appears as the two characters \n in its cell, so that a value cannot break the
    // row. Only causes that occur are explained below the legend.
    QTest::newRow("table") << QStringLiteral("table") << lineFeedDocument
                           << "break.xml\n"
                              "Line:Col  Element  Attribute  DOM (Qt 5)  DOM (Qt 6)  Cause\n"
                              "2:8       e        a          x\\ny        x y         XLP001\n"
                    + key
                    + "XLP001 Qt 6 reads a literal line break or tab in the value as a space; "
                      "--fix writes it as a\n  character reference, which both read the same\n";
    // Qt 5's simple reader keeps the low 16 bits of a reference beyond U+FFFF (U+F600, a
    // private-use character, shown as its escape); the emoji is two columns. Each difference
    // of an attribute is in its row.
    QTest::newRow("table of two readings and two attributes")
            << QStringLiteral("table") << QByteArray("<r><e a=\"&#x1F600;\" b=\"x\ny\"/></r>\n")
            << "break.xml\n"
               "Line:Col  Element  Attribute  Simple (Qt 5)  Simple (Qt 6)  DOM (Qt 5)  "
               "DOM (Qt 6)  Cause\n"
               "1:4       e        a          \\uf600         \xf0\x9f\x98\x80           "
               "  "
               "\\uf600      \xf0\x9f\x98\x80          XLP900\n"
               "1:25      e        b                                        x\\ny        x y       "
               "  "
               "XLP001\n"
                    + key
                    + "XLP001 Qt 6 reads a literal line break or tab in the value as a space; "
                      "--fix writes it as a\n  character reference, which both read the same\n"
                      "XLP900 the builds differ for none of the known causes\n";
    // A refusal belongs to no element, hence (document) and an empty attribute cell. The error is
    // given again below the table, where no column cuts it.
    QTest::newRow("table of a refusal") << QStringLiteral("table") << xml11
                                        << "break.xml\n"
                                           "Line:Col  Element     Attribute  DOM (Qt 5)  DOM (Qt "
                                           "6)                               "
                                           "Cause\n"
                                           "1:21      (document)             (read)      error at "
                                           "1:21: Unsupported XML version.  "
                                           "XLP004\n"
                    + key + "XLP004 one Qt refuses the document, the other reads it\n"
                    + "1:21 DOM (Qt 6): error at 1:21: Unsupported XML version.\n";
    // The index is 1 because the root is element 0. The message holds the escaped form, a
    // backslash and an n, so JSON doubles its backslash; the value under qt5 is the real line
    // feed.
    QTest::newRow("json")
            << QStringLiteral("json") << lineFeedDocument
            << QByteArray("{\"version\":1,\"files\":[\n"
                          "{\"path\":\"break.xml\",\"differences\":[\n"
                          "{\"attribute\":\"a\",\"code\":\"XLP001\",\"column\":8,\"element\":\"e\","
                          "\"fixable\":true,\"index\":1,\"line\":2,\"message\":\"the DOM: "
                          "attribute a of element e: Qt 5 \\\"x\\\\ny\\\", Qt 6 \\\"x y\\\": Qt 6 "
                          "reads a literal line break or tab in the value as a space; --fix "
                          "writes it as a character reference, which both read the same "
                          "[XLP001]\",\"qt5\":{\"value\":\"x\\ny\"},\"qt6\":{\"value\":\"x y\"},"
                          "\"reading\":\"dom\",\"rule\":\"literal-break-normalised\"}\n"
                          "]},\n"
                          "{\"path\":\"same.xml\",\"differences\":[]}\n"
                          "]}\n");
    // A refusal is the document's: no element, no attribute, the readings' errors.
    QTest::newRow("json of a refusal")
            << QStringLiteral("json") << xml11
            << QByteArray("{\"version\":1,\"files\":[\n"
                          "{\"path\":\"break.xml\",\"differences\":[\n"
                          "{\"code\":\"XLP004\",\"column\":21,\"fixable\":false,\"line\":1,"
                          "\"message\":\"the DOM: Qt 6 refuses the document (error at 1:21: "
                          "Unsupported XML version.), Qt 5 reads it [XLP004]\",\"qt5\":{\"error\":"
                          "null},\"qt6\":{\"error\":\"error at 1:21: Unsupported XML version.\"},"
                          "\"reading\":\"dom\",\"rule\":\"refused-by-one-qt\"}\n"
                          "]},\n"
                          "{\"path\":\"same.xml\",\"differences\":[]}\n"
                          "]}\n");
}

// The check's forms: a note per difference, the table, the JSON; a file without differences
// adds nothing to the notes.
void tst_PortReport::forms()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);
    if (!requireOtherBuild())
        return;
    QVERIFY(writeFile(file(QStringLiteral("break.xml")), document));
    // A document both builds read alike; only the JSON rows pass it on, to show that such a file
    // is listed with an empty array.
    QVERIFY(writeFile(file(QStringLiteral("same.xml")), "<r><e a=\"x\"/></r>\n"));
    QStringList arguments { QStringLiteral("--port"), QStringLiteral("--other-build"),
                            m_otherBuild };
    if (!format.isEmpty())
        arguments << QStringLiteral("--format") << format;
    arguments << QStringLiteral("break.xml");
    // JSON names each file compared, the other forms only files with something to report, so the
    // second argument is kept to this form.
    if (format == QLatin1String("json"))
        arguments << QStringLiteral("same.xml");
    const Run result = run(QStringLiteral(COMMAND_PATH), arguments);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(result.out, expected);
    // The status is 1 in each row, because break.xml differs in all of them and a refusal by one
    // build counts as a difference.
    QCOMPARE(result.status, 1);
}

namespace {

// Seven elements that take the DTD's default (one row, grouped), a literal line feed, a
// reference beyond U+FFFF (which Qt 5's simple reader cuts), and a long value.
const QByteArray repeatedDefaults = "<!DOCTYPE r [<!ATTLIST e d CDATA \"dflt\">]>\n<r>\n"
                                    "<e/>\n<e/>\n<e/>\n<e/>\n<e/>\n<e/>\n"
                                    "<e a=\"x\ny\" b=\"&#x1F600;\"/>\n"
                                    "<f c=\"a long value that a narrow table has to cut\n"
                                    "somewhere in its middle\"/>\n</r>\n";

// The lines of a report with their wrapping undone: each continued line's indent and mark
// stand for the space the line was broken at.
QString unwrapped(const QByteArray &out)
{
    // Only a line break followed by spaces, with or without the arrow, is undone: "a", then an
    // indented arrow and "b", gives "a b". Lines that start at the margin stay apart. Table rows
    // with an indent are joined too, so the result serves for searching whole phrases only.
    QString text = QString::fromUtf8(out);
    text.replace(QRegularExpression(QStringLiteral("\n +(\u21aa )?")), QStringLiteral(" "));
    return text;
}

} // namespace

void tst_PortReport::widths_data()
{
    // The widths start at the narrowest the table takes and end where there is room to spare.
    QTest::addColumn<int>("width");
    for (int width : { 40, 60, 80, 120, 200 })
        QTest::addRow("%d columns", width) << width;
}

// Every line of the table fits the width, with the columns' titles whole and the refusal's
// error in full after it, from the narrowest width the table takes.
void tst_PortReport::widths()
{
    QFETCH(int, width);
    if (!requireOtherBuild())
        return;
    // The document has long values, a wide character and repeated differences, so cells have to be
    // cut and lines wrapped at the small widths.
    QVERIFY(writeFile(file(QStringLiteral("defaults.xml")), repeatedDefaults));
    QVERIFY(writeFile(file(QStringLiteral("refused.xml")),
                      "<?xml version=\"1.1\"?>\n<r><e a=\"x\"/></r>\n"));
    const Run result = run(QStringLiteral(COMMAND_PATH),
                           { QStringLiteral("--port"), QStringLiteral("--other-build"),
                             m_otherBuild, QStringLiteral("--format"), QStringLiteral("table"),
                             QStringLiteral("--width"), QString::number(width),
                             QStringLiteral("defaults.xml"), QStringLiteral("refused.xml") });
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(result.status, 1);
    const QString out = QString::fromUtf8(result.out);
    // Gathers all lines that are too wide before failing, so the message shows each of them.
    const QStringList wider = linesWiderThan(out, width);
    QVERIFY2(wider.isEmpty(), qPrintable(wider.join(QLatin1Char('\n'))));
    // Searched in the output as it is, not unwrapped, because a title must not be broken over two
    // lines.
    for (const QString &title :
         { QStringLiteral("DOM (Qt 5)"), QStringLiteral("DOM (Qt 6)"),
           QStringLiteral("Simple (Qt 5)"), QStringLiteral("Simple (Qt 6)") })
        QVERIFY2(out.contains(title), qPrintable(title));
    // The refusal's line is 56 characters long and so is wrapped at 40 columns; the wrapping has
    // to be undone before it can be found whole.
    const QString text = unwrapped(result.out);
    QVERIFY2(text.contains(QLatin1String("1:21 DOM (Qt 6): error at 1:21: Unsupported XML "
                                         "version.\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("XLP002 \u00d77: element e, attribute d, at 3:1, 4:1, "
                                          "5:1 and 4 more\n")),
             qPrintable(text));
}

void tst_PortReport::repeats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected"); // lines, in their order, that the output holds

    // The first place has a note of its own and the second note counts the other six: three are
    // named, three are left. The literal line feed at 9:8 must come after both, although one of
    // the six is at 9:1.
    QTest::newRow("text") << QStringLiteral("text")
                          << QStringList { "defaults.xml:3:1: note: the DOM: attribute d of "
                                           "element e: Qt 5 (none), Qt 6 \"dflt\"",
                                           "defaults.xml:4:1: note: the same 6 more times, at "
                                           "4:1, 5:1, 6:1 and 3 more [XLP002]",
                                           "defaults.xml:9:8: note: the DOM: attribute a" };
    // The table counts all seven in one row, placed at the first of them, and names places below
    // the legend.
    QTest::newRow("table") << QStringLiteral("table")
                           << QStringList { "3:1       e        d ", "XLP002 \u00d77\n",
                                            "XLP002 \u00d77: element e, attribute d, at 3:1, "
                                            "4:1, 5:1 and 4 more" };
}

// A difference repeated in other places is one note or row, with its count and first places;
// the JSON keeps each one.
void tst_PortReport::repeats()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    if (!requireOtherBuild())
        return;
    QVERIFY(writeFile(file(QStringLiteral("defaults.xml")), repeatedDefaults));
    // Ends with --format, so that each run only has to add the form and the file. The width of 200
    // keeps the expected lines from being wrapped.
    const QStringList arguments {
        QStringLiteral("--port"),  QStringLiteral("--other-build"), m_otherBuild,
        QStringLiteral("--width"), QStringLiteral("200"),           QStringLiteral("--format")
    };
    const Run result =
            run(QStringLiteral(COMMAND_PATH), arguments + QStringList { format, "defaults.xml" });
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    const QString out = QString::fromUtf8(result.out);
    int from = 0;
    for (const QString &line : expected) {
        const int at = out.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(line + QLatin1String("\nin\n") + out));
        // The search goes on behind the line just found, so the expected lines have to come in
        // their order and not merely be there.
        from = at + line.size();
    }
    // The count bounds the output: the text has the code at the end of its two notes, and the
    // table may hold it three times. A row or note for each of the seven places would exceed that.
    QCOMPARE(out.count(QLatin1String("XLP002")), format == QLatin1String("text") ? 2 : 3);

    const Run json = run(QStringLiteral(COMMAND_PATH),
                         arguments + QStringList { QStringLiteral("json"), "defaults.xml" });
    QCOMPARE(differencesOf(json.out).filter(QStringLiteral("dom XLP002")),
             (QStringList { "dom XLP002 3:1", "dom XLP002 4:1", "dom XLP002 5:1", "dom XLP002 6:1",
                            "dom XLP002 7:1", "dom XLP002 8:1", "dom XLP002 9:1" }));
}

// A folder is walked as --check walks it: its XML files, below folders too, none behind a
// link, none in a hidden folder.
void tst_PortReport::folders()
{
    if (!requireOtherBuild())
        return;
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tree/sub")));
    // Everything but a.xml and sub/b.svg holds a difference that must not be reported, so a file
    // walked by mistake shows up as one more place.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tree/.hidden")));
    QVERIFY(writeFile(file(QStringLiteral("tree/a.xml")), lineFeedDocument));
    // An .svg file counts as XML in the walk, while the .txt file with the same content does not.
    QVERIFY(writeFile(file(QStringLiteral("tree/sub/b.svg")), lineFeedDocument));
    QVERIFY(writeFile(file(QStringLiteral("tree/.hidden/c.xml")), lineFeedDocument));
    QVERIFY(writeFile(file(QStringLiteral("tree/notes.txt")), lineFeedDocument));
    QVERIFY(writeFile(file(QStringLiteral("outside.xml")), lineFeedDocument));
    // The target lies outside the tree, so its difference could be reached through the link only.
    QVERIFY(QFile::link(file(QStringLiteral("outside.xml")),
                        file(QStringLiteral("tree/link.xml"))));
    const Run result = run(QStringLiteral(COMMAND_PATH),
                           { QStringLiteral("--port"), QStringLiteral("--other-build"),
                             m_otherBuild, QStringLiteral("tree") });
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(result.status, 1);
    QStringList places;
    for (const QByteArray &line : result.out.split('\n')) {
        // Cuts a note down to its path and place. The output ends with a line break, so the split
        // leaves an empty last piece to pass over.
        if (!line.isEmpty())
            places.append(QString::fromUtf8(line.left(line.indexOf(": note:"))));
    }
    // The paths begin with tree/, the argument as it was given, and the file of the folder itself
    // comes before that of the folder below.
    QCOMPARE(places, (QStringList { "tree/a.xml:2:8", "tree/sub/b.svg:2:8" }));
}

// Installed side by side, each build finds the other under its install name.
void tst_PortReport::otherBuildBesideIt()
{
    if (!requireOtherBuild())
        return;
    const QString bin = file(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString installed = bin + QStringLiteral("/xmllinebreaks-compare-qt" QT_MAJOR);
    // The build that runs is a real copy in bin/, while the other is a link there, so a linked
    // build under the install name has to be found too.
    QVERIFY(QFile::copy(QStringLiteral(COMMAND_PATH), installed));
    QVERIFY(QFile::link(m_otherBuild,
                        bin + QStringLiteral("/xmllinebreaks-compare-qt%1").arg(otherQtMajor)));
    QVERIFY(writeFile(file(QStringLiteral("break.xml")), lineFeedDocument));

    // No --other-build is given: the result can only come from the build found by its name.
    const Run result = run(installed, { QStringLiteral("--port"), QStringLiteral("break.xml") });
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    // The start is enough here, as forms() compares the whole note.
    QVERIFY2(result.out.startsWith("break.xml:2:8: note: the DOM: "), result.out.constData());
    QCOMPARE(result.status, 1);
}

void tst_PortReport::outputLost_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("json") << QStringLiteral("json");
}

// A report that cannot be written is a failure, not a difference.
void tst_PortReport::outputLost()
{
    QFETCH(QString, format);
    if (!requireOtherBuild())
        return;
    QVERIFY(writeFile(file(QStringLiteral("break.xml")), lineFeedDocument));
    CommandSetup setup(m_dir.path());
    // Linux refuses each write to this device with "No space left on device", which loses the
    // report without filling a disk.
    setup.outputFile = QStringLiteral("/dev/full");
    const Run result =
            runCommand(QStringLiteral(COMMAND_PATH),
                       { QStringLiteral("--port"), QStringLiteral("--other-build"), m_otherBuild,
                         QStringLiteral("--format"), format, QStringLiteral("break.xml") },
                       setup);
    QCOMPARE(result.err,
             QByteArray("xmllinebreaks-compare: standard output: cannot write: No space left on "
                        "device\n"));
    // The document has a difference, so status 1 would be the answer if the report had been
    // written; the failure takes its place.
    QCOMPARE(result.status, 2);
}

void tst_PortReport::otherBuildErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("body"); // of a stand-in for the other build; none when empty
    QTest::addColumn<QByteArray>("expectedError");

    // The messages name the build that was asked for, so the expected texts follow the Qt these
    // tests are built with.
    const QString other = QStringLiteral("Qt %1 build").arg(otherQtMajor);
    const QStringList port { QStringLiteral("--port"), QStringLiteral("--other-build") };
    // The path has a slash, so it is taken as it stands and not looked for in PATH.
    QTest::newRow("missing") << port
                    + QStringList { QStringLiteral("./missing"), QStringLiteral("good.xml") }
                             << QByteArray()
                             << ("xmllinebreaks-compare: the " + other
                                 + " ./missing: No such file or directory\n")
                                        .toUtf8();
    // The document is there but has no permission to be executed, which is told apart from a file
    // that is missing.
    QTest::newRow("not a program")
            << port + QStringList { QStringLiteral("./good.xml"), QStringLiteral("good.xml") }
            << QByteArray()
            << ("xmllinebreaks-compare: the " + other + " ./good.xml: not an executable file\n")
                       .toUtf8();
    // A bare name is looked for in PATH's folders, never in the current one, where the stand-in
    // is (PATH here has the test's bin/ first, and an empty entry, which a shell takes as the
    // current folder).
    QTest::newRow("a bare name, in PATH")
            << port + QStringList { QStringLiteral("inpath"), QStringLiteral("good.xml") }
            << QByteArray("exit 3")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/bin/inpath: it ended with status 3\n")
                       .toUtf8();
    QTest::newRow("a bare name, only in the current folder")
            << port + QStringList { QStringLiteral("fake"), QStringLiteral("good.xml") }
            << QByteArray("exit 3")
            << ("xmllinebreaks-compare: the " + other
                + " fake: not found in PATH (a file in the current folder is named ./fake)\n")
                       .toUtf8();
    // This build is named as its own partner. It runs and answers, but with the wrong Qt version,
    // and is refused before any document is compared.
    QTest::newRow("the same Qt")
            << port + QStringList { QStringLiteral(COMMAND_PATH), QStringLiteral("good.xml") }
            << QByteArray()
            << ("xmllinebreaks-compare: the " + other + " " + QStringLiteral(COMMAND_PATH)
                + QStringLiteral(": built against Qt " QT_MAJOR ", not Qt %1\n").arg(otherQtMajor))
                       .toUtf8();
    QTest::newRow("another JSON version")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("echo '{\"version\":2,\"files\":[]}'")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/fake: it writes JSON "
                  "version 2, this build reads version 1\n")
                       .toUtf8();
    // What the other build writes to standard error becomes the reason given, after the document's
    // name and the path of the program.
    QTest::newRow("failing")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("echo 'xmllinebreaks-compare: good.xml: Permission denied' >&2; exit 2")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/fake: xmllinebreaks-compare: good.xml: Permission denied\n")
                       .toUtf8();
    // The shell kills itself with signal 11. The words for the signal are taken from strsignal(),
    // as they may change with the platform and the locale.
    QTest::newRow("crashing") << port
                    + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
                              << QByteArray("kill -SEGV $$")
                              << ("xmllinebreaks-compare: good.xml: the " + other
                                  + " DIR/fake: it crashed (signal 11, "
                                  + QString::fromLocal8Bit(strsignal(SIGSEGV)) + ")\n")
                                         .toUtf8();
    // With nothing on standard error to quote, the exit status is all there is to report.
    QTest::newRow("failing without a word")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("exit 3")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/fake: it ended with status 3\n")
                       .toUtf8();
    // The JSON is well formed and of the right version, but each answer is for one document and so
    // has to hold exactly one file.
    QTest::newRow("no file compared")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("echo '{\"version\":1,\"files\":[]}'")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/fake: it compared 0 files, not one\n")
                       .toUtf8();
    QTest::newRow("not JSON") << port
                    + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
                              << QByteArray("echo 'a table'")
                              << ("xmllinebreaks-compare: good.xml: the " + other
                                  + " DIR/fake: its output is not "
                                    "the command's JSON\n")
                                         .toUtf8();
    // The shell's printf turns \n into line breaks. The output therefore stops within its third
    // line, after an element but before the list is closed, which is the line the message names.
    QTest::newRow("cut short")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("printf '{\"version\":1,\"files\":[\\n{\"path\":\"good.xml\","
                          "\"errors\":{},\"elements\":[\\n{\"attributes\":[],\"index\":0}'")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + " DIR/fake: its JSON does not "
                  "read as the command writes it, at line 3\n")
                       .toUtf8();
    // What the other build does is bounded: how long it takes, what it writes, however it
    // writes it. A stand-in that leaves a child behind has it ended too.
    const QStringList portWithin1s =
            QStringList { QStringLiteral("--port"), QStringLiteral("--port-timeout"),
                          QStringLiteral("1"), QStringLiteral("--other-build") };
    const QByteArray ended = " DIR/fake: it gave no result within 1 seconds, and was ended "
                             "(--port-timeout sets how long it may take)\n";
    QTest::newRow("hanging") << portWithin1s
                    + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
                             << QByteArray("sleep 1000")
                             << ("xmllinebreaks-compare: good.xml: the " + other).toUtf8() + ended;
    // Both outputs are closed while the process lives on: the end of its output must not be taken
    // for its end, and the time limit still has to hold.
    QTest::newRow("hanging with its output closed")
            << portWithin1s + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("exec >&- 2>&-; sleep 1000")
            << ("xmllinebreaks-compare: good.xml: the " + other).toUtf8() + ended;
    // A body that starts with #! replaces the whole script, its answer to --version too. No
    // document has been handed over yet, so the message names none and gives the program as it was
    // written.
    QTest::newRow("hanging when asked its version")
            << portWithin1s + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("#!/bin/sh\nsleep 1000\n")
            << ("xmllinebreaks-compare: the " + other
                + " ./fake: it gave no result within 1 seconds, and was ended (--port-timeout "
                  "sets how long it may take)\n")
                       .toUtf8();
    // The limit expected is 67108864 + 64 * 18 = 67110016 bytes, where 18 is the length of
    // good.xml; a change to that document changes this number. exec lets yes take the place of the
    // shell.
    QTest::newRow("flooding its output")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("exec yes")
            << ("xmllinebreaks-compare: good.xml: the " + other
                + QStringLiteral(" DIR/fake: it wrote more than %1 bytes, more than a comparison "
                                 "of the file takes, and was ended\n")
                          .arg(64 * 1024 * 1024 + 64 * 18))
                       .toUtf8();
    // Its errors are read as they come, only their start kept.
    QTest::newRow("flooding its errors, then failing")
            << port + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("yes 'its first line' | head -n 20000000 >&2; exit 4")
            << ("xmllinebreaks-compare: good.xml: the " + other + " DIR/fake: its first line\n")
                       .toUtf8();
    // Standard error has no end here, so reading it as it comes is not enough: the time limit has
    // to end the run.
    QTest::newRow("flooding its errors for ever")
            << portWithin1s + QStringList { QStringLiteral("./fake"), QStringLiteral("good.xml") }
            << QByteArray("exec yes >&2")
            << ("xmllinebreaks-compare: good.xml: the " + other).toUtf8() + ended;
    QTest::newRow("--port-timeout without a number")
            << QStringList { QStringLiteral("--port"), QStringLiteral("--port-timeout"),
                             QStringLiteral("-1"), QStringLiteral("good.xml") }
            << QByteArray()
            << QByteArray("xmllinebreaks-compare: --port-timeout takes a number of seconds, 0 or "
                          "more, not '-1'\nTry 'xmllinebreaks-compare --help' for more "
                          "information.\n");
    QTest::newRow("--other-build without --port")
            << QStringList { QStringLiteral("--other-build"), QStringLiteral("fake"),
                             QStringLiteral("good.xml") }
            << QByteArray()
            << QByteArray("xmllinebreaks-compare: --other-build needs --port\nTry "
                          "'xmllinebreaks-compare --help' for more information.\n");
    QTest::newRow("--port with --check")
            << QStringList { QStringLiteral("--port"), QStringLiteral("--check"),
                             QStringLiteral("good.xml") }
            << QByteArray()
            << QByteArray("xmllinebreaks-compare: --port cannot be combined with --check, --fix "
                          "or --lsp\nTry 'xmllinebreaks-compare --help' for more information.\n");
}

// Exit status 2 and one line on standard error, nothing on standard output.
void tst_PortReport::otherBuildErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expectedError);
    // requireOtherBuild() is not called: each row fails before a real other build is needed, so
    // these rows run on machines with one Qt.
    QVERIFY(writeFile(file(QStringLiteral("good.xml")), "<r><e a=\"x\"/></r>\n"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    // Rows without a body may find a script left by an earlier row, which does no harm because
    // none of them runs it.
    if (!body.isEmpty()) {
        QVERIFY(writeFakeBuild(file(QStringLiteral("fake")), body));
        QVERIFY(writeFakeBuild(file(QStringLiteral("bin/inpath")), body));
    }
    const QByteArray path = qgetenv("PATH");
    // The two colons enclose the empty entry. The test's bin/ comes first, so inpath is found
    // there whatever else PATH holds.
    qputenv("PATH", QFile::encodeName(file(QStringLiteral("bin"))) + "::" + path);
    // A failed comparison below returns early, so the old PATH is put back by the guard and not by
    // a last statement; otherwise the rows after it would run with the changed one.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const Run result = run(QStringLiteral(COMMAND_PATH), arguments);
    // The expected text gets the folder's real path here, the other way round from configured(),
    // so the output is compared untouched.
    QCOMPARE(result.err, QByteArray(expectedError).replace("DIR", QFile::encodeName(m_dir.path())));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 2);
}

void tst_PortReport::failedComparisons_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("document"); // failed.xml
    // An empty answer lets the real other build compare this file as well.
    QTest::addColumn<QByteArray>("answer"); // a stand-in's for failed.xml; none: the real one's
    QTest::addColumn<QByteArray>("expectedError");

    // Nine levels of ten references each: 3 * 10^9 characters, in an attribute's value.
    QByteArray bomb = "<!DOCTYPE r [<!ENTITY a0 \"dha\">";
    // a0 has 3 characters and each level repeats the one before ten times, so a7 stands for 30
    // million and a8 for 300 million characters, already above the limit of 134217728. The
    // document itself stays small.
    for (int level = 1; level < 10; ++level) {
        bomb += "<!ENTITY a" + QByteArray::number(level) + " \""
                + ("&a" + QByteArray::number(level - 1) + ';').repeated(10) + "\">";
    }
    bomb += "]>\n<r><e a=\"&a9;\"/></r>\n";
    const QByteArray good = "<r><e a=\"x\"/></r>\n";
    const QByteArray other = QStringLiteral("Qt %1 build").arg(otherQtMajor).toUtf8();
    const QByteArray opening = "{\"version\":1,\"files\":[\n{\"path\":\"-\",";
    const QByteArray closing = "\"errors\":{},\"elements\":[\n]}\n]}";
    // Builds the shell command that prints the JSON and ends with the given status. The text
    // stands in single quotes, so a failure passed in must not contain one.
    const auto answer = [&](const QByteArray &failure, int status) {
        return "printf '%s\\n' '" + opening + failure + closing + "'; exit "
                + QByteArray::number(status);
    };
    const QByteArray otherFailed = "xmllinebreaks-compare: failed.xml: the " + other
            + " DIR/fake: it changed while it was read\n";
    const QByteArray notTheCommands = "xmllinebreaks-compare: failed.xml: the " + other
            + " DIR/fake: its JSON does not read as the command writes it, at line 2\n";
    // Each case runs in all three forms: the errors go to standard error and must not change with
    // the form of the report.
    for (const QString &format :
         { QStringLiteral("text"), QStringLiteral("table"), QStringLiteral("json") }) {
        const QByteArray name = format.toUtf8();
        // Both builds refuse it: this build's failure says it.
        QTest::addRow("%s: refused by both", name.constData())
                << format << bomb << QByteArray()
                << QByteArray("xmllinebreaks-compare: failed.xml: refused: its entity references "
                              "expand to more than 134217728 characters, the most the comparison "
                              "reads\n");
        QTest::addRow("%s: the other's failure, with its status", name.constData())
                << format << good
                << answer("\"failure\":{\"message\":\"it changed while it was read\"},", 2)
                << otherFailed;
        // With status 0 the JSON is the only sign of the failure; a caller that looked at the
        // status alone would take the empty list of elements for a comparison.
        QTest::addRow("%s: the other's failure, with status 0", name.constData())
                << format << good
                << answer("\"failure\":{\"message\":\"it changed while it was read\"},", 0)
                << otherFailed;
        // A failure that cannot say what went wrong is treated as broken JSON instead of being
        // passed over; the next row does the same for a message that is a number.
        QTest::addRow("%s: a failure without its message", name.constData())
                << format << good << answer("\"failure\":{},", 0) << notTheCommands;
        QTest::addRow("%s: a failure that is no text", name.constData())
                << format << good << answer("\"failure\":{\"message\":3},", 0) << notTheCommands;
    }
}

// A file that either build failed to compare is an error, never a file without differences;
// the run's other files are still reported, and the run ends with status 2.
void tst_PortReport::failedComparisons()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expectedError);
    if (!requireOtherBuild())
        return;
    QVERIFY(writeFile(file(QStringLiteral("failed.xml")), document));
    QVERIFY(writeFile(file(QStringLiteral("break.xml")), lineFeedDocument));
    QString otherBuild = m_otherBuild;
    if (!answer.isEmpty()) {
        // The stand-in answers for failed.xml, the other build for the rest.
        otherBuild = file(QStringLiteral("fake"));
        // The pattern matches when the arguments, joined by spaces, end in failed.xml; the answer
        // then exits. For other documents exec hands over to the real build with the arguments
        // unchanged. The question for the version is answered before, by the lines
        // writeFakeBuild() adds.
        QVERIFY(writeFakeBuild(otherBuild,
                               "case \"$*\" in *failed.xml) " + answer + " ;; esac\nexec '"
                                       + QFile::encodeName(m_otherBuild) + "' \"$@\""));
    }
    // The failing file comes first, so the report on break.xml shows that the run went on after
    // the failure.
    const Run result = run(QStringLiteral(COMMAND_PATH),
                           { QStringLiteral("--port"), QStringLiteral("--other-build"), otherBuild,
                             QStringLiteral("--format"), format, QStringLiteral("failed.xml"),
                             QStringLiteral("break.xml") });
    QCOMPARE(result.err, QByteArray(expectedError).replace("DIR", QFile::encodeName(m_dir.path())));
    // A file that could not be compared must not appear in the report at all, not even with an
    // empty list, which would read as no differences.
    QVERIFY2(!result.out.contains("failed.xml"), result.out.constData());
    if (format == QLatin1String("json"))
        QCOMPARE(differencesOf(result.out), QStringList { "dom XLP001 2:8 fixable" });
    else
        QVERIFY2(result.out.startsWith("break.xml"), result.out.constData());
    // The failure outweighs the difference found in break.xml, which alone would give status 1.
    QCOMPARE(result.status, 2);
}

// The command runs as a process of its own, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(tst_PortReport)
#include "tst_portreport.moc"
