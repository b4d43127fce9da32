/*
 * Runs the command at COMMAND_PATH on small documents and compares its exit status, standard
 * output and standard error with exact expectations. initTestCase() writes the documents into one
 * temporary folder that the tests share, and run() starts the command there, so expected names
 * such as tree/a.svg are relative to that folder. Data-driven tests take arguments and expected
 * results from their _data slot; the others parse the JSON, SARIF or workflow commands that were
 * printed. Line, column and count expectations follow from the exact bytes of the documents, so a
 * change to one of them reaches many tests. Tests that rewrite files or need a special set of them
 * work in a temporary folder of their own.
 */
#include "commandrun.h"
#include "conformancesuite.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

// --check and --fix --in-place run as a linter: on folders, every attribute by default, in
// each output format, on all cores.
class tst_LintCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests, and calls each _data slot before the test of
    // the same name. A failure here stops the run, since the tests have no documents without it.
    void initTestCase();
    void folders_data();
    void folders();
    void json();
    void sarif();
    void github();
    void githubPaths_data();
    void githubPaths();
    void githubSummary_data();
    void githubSummary();
    void githubEscaping();
    void sameOutputWhateverTheJobs_data();
    void sameOutputWhateverTheJobs();
    void uncheckedInOrderWhateverTheJobs();
    void fixFolderInPlace();
    void entityMessagesOfEachFile();
    void formatOption_data();
    void formatOption();
    void reportOptions_data();
    void reportOptions();
    void formatHelp();

private:
    using Run = CommandRun;
    // The command in the test's folder, GITHUB_WORKSPACE set to workspace (unset when empty).
    Run run(const QStringList &arguments, const QString &workspace = QString()) const;

    // Shared by the tests and removed with its contents when the test object is destroyed. sarif()
    // adds its log files and entityMessagesOfEachFile() a folder, but the documents from
    // initTestCase() must stay as written, because later tests count their findings.
    QTemporaryDir m_dir;
};

namespace {

// True only when the file opens and takes all the bytes. The folder must exist already, as QFile
// does not create one. Without the Text flag line feeds are written as given on every platform,
// which the byte offsets in the tests rely on. The file is closed on return, so the command can
// read it at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, just as an empty file does, so a caller that
// must tell the two apart has to check that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "FILE:LINE:COLUMN ATTRIBUTE" for each warning line, or the line itself when it has not the
// warning's form.
QStringList summaries(const QByteArray &out)
{
    // Capture 1 is the position and capture 2 the attribute. A line "tree/a.svg:1:24: warning:
    // literal line feed in attribute d of element path: ..." becomes "tree/a.svg:1:24 d". The
    // first group is greedy, so a colon within the file name does not cut it short.
    static const QRegularExpression warning(
            QStringLiteral("^(.+:\\d+:\\d+): warning: literal .+ in attribute (\\S+) of element "
                           "\\S+: .+$"));
    // The lines of the document below each finding, behind their gutter, are left out.
    static const QRegularExpression source(QStringLiteral("^ +\\d* \\| "));
    QStringList result;
    // Skipping empty parts drops the piece after the last line feed, so empty output gives an
    // empty list.
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (source.match(line).hasMatch())
            continue;
        // A line that is not a warning goes into the result whole. Nothing unexpected on standard
        // output is lost that way: it makes the comparison with the expected list fail and shows
        // up in the message.
        const QRegularExpressionMatch match = warning.match(line);
        result.append(match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + match.captured(2)
                                       : line);
    }
    return result;
}

// A tool a test needs: missing, it fails the test in CI and skips it elsewhere.
#define REQUIRE_TOOL(available, what)                                                              \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(what " is missing (scripts/test.sh installs it)");                           \
            QSKIP(what " is missing (scripts/test.sh installs it)");                               \
        }                                                                                          \
    } while (false)

// Empty when no interpreter is found, which sarif() passes to REQUIRE_TOOL.
QString python()
{
    // Debian's, with Debian's jsonschema, where it is there.
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

// Gives the command a known environment before it starts. Tests pass relative names and get
// relative names back because the working folder is m_dir.
tst_LintCommand::Run tst_LintCommand::run(const QStringList &arguments,
                                          const QString &workspace) const
{
    CommandSetup setup(m_dir.path());
    // The variable is set when the tests themselves run in a GitHub workflow. Inherited, it would
    // change the file= paths of the github format, so it is taken out first and put back only with
    // the value a test asks for.
    setup.environment.remove(QStringLiteral("GITHUB_WORKSPACE"));
    if (!workspace.isEmpty())
        setup.environment.insert(QStringLiteral("GITHUB_WORKSPACE"), workspace);
    return runCommand(QStringLiteral(COMMAND_PATH), arguments, setup);
}

// Writes the documents the other tests count on. Another break or file in tree or broken changes
// the totals expected in json(), sarif(), github(), folders() and reportOptions(), so a new case
// is better given a folder of its own.
void tst_LintCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir root(m_dir.path());
    for (const char *folder :
         { "tree/sub", "tree/.hidden", "broken", "odd", "percent", "empty", "ts", "sections" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    // Takes names relative to the test's folder. The folders are made above, before any write,
    // because opening a file in a missing folder fails.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        return writeFile(root.filePath(QString::fromLatin1(name)), bytes);
    };
    // Breaks in SVG path data and in an id: every attribute is looked at.
    QVERIFY(write("tree/a.svg", "<svg d=\"x\"><path d=\"M 0\n1\" id=\"a\nb\"/></svg>\n"));
    // The tab is the seventh character of the line, after <r k=" with its six, hence the 1:7
    // expected for this file throughout. It is the one tab among the shared documents and so the
    // one XLB004 finding.
    QVERIFY(write("tree/sub/b.xml", "<r k=\"\tq\"/>\n"));
    // Holds a break but has no XML extension: a walk of the folder passes it by unless --include
    // names it.
    QVERIFY(write("tree/notes.txt", "<r k=\"a\nb\"/>\n"));
    // Would give a finding if the walk went into hidden folders, so its absence from the results
    // is what is tested.
    QVERIFY(write("tree/.hidden/x.xml", "<r k=\"a\nb\"/>\n"));
    // The element r is never closed. The reader gets past the break at 1:11 and fails only at the
    // end of the document, 3:1, so this one file yields a finding and then a parse error.
    QVERIFY(write("broken/bad.xml", "<r><a x=\"1\n\"/>\n"));
    // The name holds a comma, a colon, a percent sign and a line feed, the characters that the
    // github format has to escape. The SARIF URI escapes only the last two.
    QVERIFY(write("odd/a,b:c%d\n.xml", "<r k=\"a\nb\"/>\n"));
    // The name holds %1 and %2, the place markers of QString::arg(). A message built by putting
    // the name in first and other arguments later would come out garbled. The end tag at 3:4 does
    // not match the open element a.
    QVERIFY(write("percent/a%1b%2.xml", "<r>\n<a>\n</r>\n"));
    // TypeScript and a Qt translation share the extension.
    QVERIFY(write("ts/app.ts", "const a = \"<b k='x\ny'/>\";\n"));
    // Begins with '<' and is therefore checked as XML, while app.ts beside it begins with "const"
    // and is skipped.
    QVERIFY(write("ts/strings.ts", "<TS k=\"a\nb\"/>\n"));
    // A section for one file of a folder: its neighbours before and after it keep the rules.
    QVERIFY(write("sections/.xmllinebreaks.ini", "[path:b.xml]\nignore = XLB001\n"));
    for (const char *name : { "sections/a.xml", "sections/b.xml", "sections/c.xml" })
        QVERIFY(write(name, "<r k=\"a\nb\"/>\n"));
}

// Each row is one command line with its exit status and its findings. Findings are listed in the
// order printed, as folders() compares the lists element by element.
void tst_LintCommand::folders_data()
{
    QTest::addColumn<QStringList>("arguments");
    // In these rows 0 means no finding, 1 that there are findings, and 2 that the arguments were
    // wrong or that something could not be read, parsed or matched to a document. 2 wins when
    // there are findings as well.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected"); // summaries of standard output
    // How standard error begins; empty: nothing on it but the totals, where something is found.
    QTest::addColumn<QString>("errStart");

    const QString check = QStringLiteral("--check");
    const QString tree = QStringLiteral("tree");
    // The column counts characters from 1. In a.svg the tag <svg d="x"> takes 11 and <path d="
    // another 9, then "M 0" fills 21 to 23, so the line feed stands at 24. The next line starts
    // after that break, and 1" id="a fills 8 columns, so the second break is at 2:9. The d of the
    // svg element has no break and is not listed.
    const QStringList everything { "tree/a.svg:1:24 d", "tree/a.svg:2:9 id",
                                   "tree/sub/b.xml:1:7 k" };
    QTest::newRow("every attribute, sorted, hidden folders left out")
            << QStringList { check, tree } << 1 << everything << QString();
    // Gives the option twice, once with its value as the next argument and once after an equals
    // sign: both forms must work and the names must add up, leaving id alone.
    QTest::newRow("--ignore-attribute")
            << QStringList { check, "--ignore-attribute", "d", "--ignore-attribute=k", tree } << 1
            << QStringList { "tree/a.svg:2:9 id" } << QString();
    // Leaving out path removes both findings of a.svg, since d and id with breaks are attributes
    // of that one element.
    QTest::newRow("--ignore-element") << QStringList { check, "--ignore-element", "path", tree }
                                      << 1 << QStringList { "tree/sub/b.xml:1:7 k" } << QString();
    QTest::newRow("--attribute narrows") << QStringList { check, "--attribute", "id", tree } << 1
                                         << QStringList { "tree/a.svg:2:9 id" } << QString();
    QTest::newRow("--element narrows") << QStringList { check, "--element", "r", tree } << 1
                                       << QStringList { "tree/sub/b.xml:1:7 k" } << QString();
    // The glob takes the place of the default extensions and does not add to them: notes.txt is
    // found, a.svg and b.xml are not.
    QTest::newRow("--include") << QStringList { check, "--include", "*.txt", tree } << 1
                               << QStringList { "tree/notes.txt:1:8 k" } << QString();
    // The glob matches the name of a folder, which leaves out what is below it.
    QTest::newRow("--exclude") << QStringList { check, "--exclude", "sub", tree } << 1
                               << QStringList { "tree/a.svg:1:24 d", "tree/a.svg:2:9 id" }
                               << QString();
    // Status 0 with both output channels empty: with no finding even the line of totals is left
    // out.
    QTest::newRow("nothing found") << QStringList { check, "--ignore-attribute", "k", "tree/sub" }
                                   << 0 << QStringList() << QString();
    // The same list as the first row, which leaves the number of jobs to the command.
    QTest::newRow("one job") << QStringList { check, "--jobs", "1", tree } << 1 << everything
                             << QString();
    // The section [path:b.xml] turns XLB001 off for that file alone. As a.xml comes before it and
    // c.xml after it, the row would show the setting leaking to a neighbour on either side.
    QTest::newRow("a section for one file of the folder")
            << QStringList { check, "sections" } << 1
            << QStringList { "sections/a.xml:1:8 k", "sections/c.xml:1:8 k" } << QString();
    // What cannot be read is named, and the rest still checked.
    QTest::newRow("a missing file among folders")
            << QStringList { check, "tree/sub", "missing.xml", "--jobs=3" } << 2
            << QStringList { "tree/sub/b.xml:1:7 k" }
            << QStringLiteral("xmllinebreaks-compare: missing.xml: No such file or directory\n");
    // The findings before the reader's error stand; the error is a line of its own.
    QTest::newRow("a document that does not parse")
            << QStringList { check, "broken", "tree/sub" } << 2
            << QStringList { "broken/bad.xml:1:11 x", "tree/sub/b.xml:1:7 k" }
            << QStringLiteral("broken/bad.xml:3:1: error: ");
    // A FILE that stands for no document is an error; one whose documents an exclude glob
    // leaves out, a note: a hook's excluded files pass.
    QTest::newRow("an empty folder")
            << QStringList { check, "empty" } << 2 << QStringList()
            << QStringLiteral("xmllinebreaks-compare: empty: no document to check: no file below "
                              "it has an XML-family extension\n");
    // The glob differs from a.svg in case only. A glob that matches no file is an error with
    // status 2, and its message mentions case because that is an easy slip.
    QTest::newRow("an include glob that matches nothing")
            << QStringList { check, "--include", "*.SVG", tree } << 2 << QStringList()
            << QStringLiteral("xmllinebreaks-compare: tree: no document to check: no file below "
                              "it matches the include glob '*.SVG' (globs are case-sensitive)\n");
    // The excluded file brings a note but does not raise the status: the 1 comes from the findings
    // in a.svg.
    QTest::newRow("a file named, excluded")
            << QStringList { check, "--exclude", "sub", "tree/sub/b.xml", "tree/a.svg" } << 1
            << QStringList { "tree/a.svg:1:24 d", "tree/a.svg:2:9 id" }
            << QStringLiteral("xmllinebreaks-compare: tree/sub/b.xml: note: left out by the "
                              "exclude glob 'sub'\n");
    // Unlike the empty folder above, this one has a document, and the exclude glob takes it away.
    // That is a note with status 0 and not an error with 2.
    QTest::newRow("a folder's documents, all excluded")
            << QStringList { check, "--exclude", "*.xml", "tree/sub" } << 0 << QStringList()
            << QStringLiteral("xmllinebreaks-compare: tree/sub: note: no document left to check: "
                              "the exclude globs leave out 1 file\n");
    // A TypeScript file is skipped, named or in a folder, and said to be with --verbose.
    QTest::newRow("TypeScript named")
            << QStringList { check, "ts/app.ts" } << 0 << QStringList() << QString();
    // The empty errStart makes folders() ask for the totals alone on standard error, so a note
    // about app.ts without --verbose would fail this row.
    QTest::newRow("TypeScript in a folder") << QStringList { check, "ts" } << 1
                                            << QStringList { "ts/strings.ts:1:9 k" } << QString();
    QTest::newRow("TypeScript, --verbose")
            << QStringList { check, "--verbose", "ts" } << 1
            << QStringList { "ts/strings.ts:1:9 k" }
            << QStringLiteral("xmllinebreaks-compare: ts/app.ts: note: skipped: a TypeScript "
                              "file, not XML (it does not begin with '<')\n");
    // Fixing skips the file in the same way as checking. The row also relies on the file being
    // left unchanged, since it is shared.
    QTest::newRow("TypeScript, fixed in place")
            << QStringList { "--fix", "--in-place", "--verbose", "ts/app.ts" } << 0 << QStringList()
            << QStringLiteral("xmllinebreaks-compare: ts/app.ts: note: skipped: a TypeScript "
                              "file, not XML (it does not begin with '<')\n");
    // The document has a finding, yet standard output must be empty: the arguments are refused
    // before anything is checked.
    QTest::newRow("--no-ignore needs the lint")
            << QStringList { "--no-ignore", "tree/sub/b.xml" } << 2 << QStringList()
            << QStringLiteral(
                       "xmllinebreaks-compare: --no-ignore needs --check, --fix or --port\n");
    // The name is said as it is, whatever it holds.
    QTest::newRow("a document that does not parse, % in its name")
            << QStringList { check, "percent" } << 2 << QStringList()
            << QStringLiteral("percent/a%1b%2.xml:3:4: error: Opening and ending tag mismatch.\n");
}

// Runs one row. The status and the findings must match exactly, while standard error is held to
// one of three conditions chosen below.
void tst_LintCommand::folders()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    QFETCH(QString, errStart);

    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    QCOMPARE(summaries(result.out), expected);
    // The dot does not match a line feed, so exactly one line fits, and a note or error before or
    // after the totals fails the match.
    static const QRegularExpression totals(QStringLiteral("^\\d+ files? checked: .+\n$"));
    // With errStart empty, the expected findings decide: none means that standard error is empty,
    // some means that it holds the totals and nothing else. With errStart given, only the
    // beginning is compared, so that a parser's wording or the totals may follow it.
    if (errStart.isEmpty() && expected.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else if (errStart.isEmpty())
        QVERIFY2(totals.match(QString::fromUtf8(result.err)).hasMatch(), result.err.constData());
    else
        QVERIFY2(result.err.startsWith(errStart.toUtf8()), result.err.constData());
}

// Checks the JSON of a run that has findings, a parse error and a missing file, so that the lists
// for diagnostics and for unchecked files are both filled.
void tst_LintCommand::json()
{
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=json"),
                             QStringLiteral("tree"), QStringLiteral("broken"),
                             QStringLiteral("missing.xml") });
    QCOMPARE(result.status, 2);
    QJsonParseError error;
    // Text that does not parse gives an empty object, so the error is checked next, before any
    // value is read from it.
    const QJsonObject document = QJsonDocument::fromJson(result.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.value(QLatin1String("version")).toInt(), 1);
    QCOMPARE(document.value(QLatin1String("exitStatus")).toInt(), 2);

    const QJsonArray diagnostics = document.value(QLatin1String("diagnostics")).toArray();
    // Two from a.svg, one from b.xml, then the break and the parse error of bad.xml. The folders
    // keep the order of the arguments: tree comes before broken here although it sorts after it.
    QCOMPARE(diagnostics.size(), 5);
    const QJsonObject first = diagnostics.at(0).toObject();
    QCOMPARE(first.value(QLatin1String("file")).toString(), QStringLiteral("tree/a.svg"));
    QCOMPARE(first.value(QLatin1String("code")).toString(), QStringLiteral("XLB001"));
    QCOMPARE(first.value(QLatin1String("severity")).toString(), QStringLiteral("warning"));
    QCOMPARE(first.value(QLatin1String("line")).toInt(), 1);
    QCOMPARE(first.value(QLatin1String("column")).toInt(), 24);
    QCOMPARE(first.value(QLatin1String("attribute")).toString(), QStringLiteral("d"));
    QCOMPARE(first.value(QLatin1String("element")).toString(), QStringLiteral("path"));
    // The byte range is the break's own bytes in the file; the fix replaces just those.
    const QByteArray svg = readFile(m_dir.filePath(QStringLiteral("tree/a.svg")));
    // Byte offsets count from 0 and through the whole file, so the break at column 24 of the first
    // line has offset 23. Cutting the file at that offset and comparing the result tests the range
    // itself, not just a number.
    const QJsonObject bytes = first.value(QLatin1String("bytes")).toObject();
    const int offset = bytes.value(QLatin1String("byteOffset")).toInt();
    QCOMPARE(svg.mid(offset, bytes.value(QLatin1String("byteLength")).toInt()), QByteArray("\n"));
    const QJsonObject fix = first.value(QLatin1String("fix")).toObject();
    QCOMPARE(fix.value(QLatin1String("applicability")).toString(), QStringLiteral("safe"));
    const QJsonObject edit = fix.value(QLatin1String("edits")).toArray().at(0).toObject();
    // The edit must start where the finding does. Otherwise applying it would overwrite bytes
    // beside the break.
    QCOMPARE(edit.value(QLatin1String("byteOffset")).toInt(), offset);
    QCOMPARE(edit.value(QLatin1String("replacement")).toString(), QStringLiteral("&#10;"));
    // The context is the whole start tag that holds the attribute: in a.svg 26 bytes from offset
    // 11, just after <svg d="x">. It runs on over both line breaks to the closing "/>".
    const QJsonObject context = first.value(QLatin1String("context")).toObject();
    QCOMPARE(svg.mid(context.value(QLatin1String("byteOffset")).toInt(),
                     context.value(QLatin1String("byteLength")).toInt()),
             QByteArray("<path d=\"M 0\n1\" id=\"a\nb\"/>"));

    // The parse error is a result of its own, after the finding before it.
    const QJsonObject parseError = diagnostics.at(4).toObject();
    QCOMPARE(parseError.value(QLatin1String("file")).toString(), QStringLiteral("broken/bad.xml"));
    QCOMPARE(parseError.value(QLatin1String("code")).toString(), QStringLiteral("XLB900"));
    QCOMPARE(parseError.value(QLatin1String("severity")).toString(), QStringLiteral("error"));
    // A document that does not parse has no edit to offer, and the JSON says so with "none" and
    // does not leave the fix out.
    QCOMPARE(
            parseError.value(QLatin1String("fix")).toObject().value(QLatin1String("applicability")),
            QJsonValue(QStringLiteral("none")));

    // What could not be checked, as standard error says it, without the names.
    const QJsonArray unchecked = document.value(QLatin1String("unchecked")).toArray();
    // The missing file is listed here and not among the five diagnostics, so a program can tell a
    // fault in a document from a document that was not looked at.
    QCOMPARE(unchecked.size(), 1);
    QCOMPARE(unchecked.at(0).toObject(),
             (QJsonObject {
                     { QStringLiteral("file"), QStringLiteral("missing.xml") },
                     { QStringLiteral("message"), QStringLiteral("No such file or directory") } }));
}

// Checks single values of the SARIF log first, then hands the same bytes to two outside
// validators. The tools come last because REQUIRE_TOOL may leave the test: without them, the
// checks before have still run.
void tst_LintCommand::sarif()
{
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=sarif"),
                             QStringLiteral("tree"), QStringLiteral("broken"),
                             QStringLiteral("odd"), QStringLiteral("missing.xml") });
    QCOMPARE(result.status, 2);
    // The log goes to a file because both validators take a path.
    const QString logPath = m_dir.filePath(QStringLiteral("log.sarif"));
    QVERIFY(writeFile(logPath, result.out));

    const QJsonObject log = QJsonDocument::fromJson(result.out).object();
    const QJsonObject runObject = log.value(QLatin1String("runs")).toArray().at(0).toObject();
    // SARIF counts columns in UTF-16 code units unless the run says otherwise, so the log has to
    // name its unit.
    QCOMPARE(runObject.value(QLatin1String("columnKind")).toString(),
             QStringLiteral("unicodeCodePoints"));
    const QJsonArray results = runObject.value(QLatin1String("results")).toArray();
    // The five results of json() and the one from the odd folder. Index 4 is therefore the parse
    // error and index 5 the file with the odd name, as used below.
    QCOMPARE(results.size(), 6);
    const QJsonObject first = results.at(0).toObject();
    QCOMPARE(first.value(QLatin1String("ruleId")).toString(), QStringLiteral("XLB001"));
    const QJsonArray rules = runObject.value(QLatin1String("tool"))
                                     .toObject()
                                     .value(QLatin1String("driver"))
                                     .toObject()
                                     .value(QLatin1String("rules"))
                                     .toArray();
    // A missing ruleIndex would read as 0, so the rule found at that place is compared by its id
    // and not by the number.
    const int ruleIndex = first.value(QLatin1String("ruleIndex")).toInt();
    QCOMPARE(rules.at(ruleIndex).toObject().value(QLatin1String("id")).toString(),
             QStringLiteral("XLB001"));
    // A line break runs from its column to the start of the next line.
    const QJsonObject deleted = first.value(QLatin1String("fixes"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("artifactChanges"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("replacements"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("deletedRegion"))
                                        .toObject();
    QCOMPARE(deleted,
             (QJsonObject { { QStringLiteral("startLine"), 1 },
                            { QStringLiteral("startColumn"), 24 },
                            { QStringLiteral("endLine"), 2 },
                            { QStringLiteral("endColumn"), 1 } }));
    QCOMPARE(results.at(4).toObject().value(QLatin1String("level")).toString(),
             QStringLiteral("error"));
    // A file name is a URI reference: percent-encoded.
    const QString oddUri = results.at(5)
                                   .toObject()
                                   .value(QLatin1String("locations"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QLatin1String("physicalLocation"))
                                   .toObject()
                                   .value(QLatin1String("artifactLocation"))
                                   .toObject()
                                   .value(QLatin1String("uri"))
                                   .toString();
    // The percent sign becomes %25 and the line feed %0A, while the comma and the colon stay, as a
    // URI allows both in a path after the first slash. githubEscaping() expects the same name with
    // those two escaped as well.
    QCOMPARE(oddUri, QStringLiteral("odd/a,b:c%25d%0A.xml"));
    // Relative to the working folder, which the run names as its base.
    const QJsonObject firstLocation = first.value(QLatin1String("locations"))
                                              .toArray()
                                              .at(0)
                                              .toObject()
                                              .value(QLatin1String("physicalLocation"))
                                              .toObject();
    QCOMPARE(firstLocation.value(QLatin1String("artifactLocation")).toObject(),
             (QJsonObject { { QStringLiteral("uri"), QStringLiteral("tree/a.svg") },
                            { QStringLiteral("uriBaseId"), QStringLiteral("%SRCROOT%") } }));
    // The base ends with a slash. Without it, resolving tree/a.svg against the base would replace
    // the last folder of the path and not go below it.
    QCOMPARE(runObject.value(QLatin1String("originalUriBaseIds"))
                     .toObject()
                     .value(QLatin1String("%SRCROOT%"))
                     .toObject()
                     .value(QLatin1String("uri"))
                     .toString(),
             QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')).toString());
    // The break's own text, and its start tag's, as snippets.
    const auto snippetOf = [&](const char *region) {
        return firstLocation.value(QLatin1String(region))
                .toObject()
                .value(QLatin1String("snippet"))
                .toObject()
                .value(QLatin1String("text"))
                .toString();
    };
    // The snippet is the line feed itself, unescaped, as JSON text can carry it.
    QCOMPARE(snippetOf("region"), QStringLiteral("\n"));
    QCOMPARE(snippetOf("contextRegion"), QStringLiteral("<path d=\"M 0\n1\" id=\"a\nb\"/>"));
    // Each rule with its page.
    const QJsonObject rule = rules.at(ruleIndex).toObject();
    QVERIFY(!rule.value(QLatin1String("fullDescription"))
                     .toObject()
                     .value(QLatin1String("text"))
                     .toString()
                     .isEmpty());
    // Only the end is compared, so that the start of the address may change. The anchor is made of
    // the rule's code and name in lower case.
    QVERIFY2(rule.value(QLatin1String("helpUri"))
                     .toString()
                     .endsWith(QLatin1String("/docs/rules.md#xlb001-literal-line-feed")),
             qPrintable(rule.value(QLatin1String("helpUri")).toString()));
    const QJsonObject invocation =
            runObject.value(QLatin1String("invocations")).toArray().at(0).toObject();
    // The default is true so that a missing property fails the comparison and does not pass for
    // false.
    QCOMPARE(invocation.value(QLatin1String("executionSuccessful")).toBool(true), false);
    const QJsonArray notifications =
            invocation.value(QLatin1String("toolExecutionNotifications")).toArray();
    QCOMPARE(notifications.size(), 1);
    // Here the name and the reason are one text, unlike in the JSON format, which keeps them in
    // two fields.
    QCOMPARE(notifications.at(0)
                     .toObject()
                     .value(QLatin1String("message"))
                     .toObject()
                     .value(QLatin1String("text"))
                     .toString(),
             QStringLiteral("missing.xml: No such file or directory"));

    // And the whole log against the schema of SARIF 2.1.0.
    const QString interpreter = python();
    // A macro and not a function, because QFAIL and QSKIP return from the function they stand in:
    // used here, they end sarif() itself.
    REQUIRE_TOOL(!interpreter.isEmpty(), "python3");
    const Run validator = runCommand(interpreter,
                                     { QFINDTESTDATA("validatejson.py"),
                                       QFINDTESTDATA("data/sarif-schema-2.1.0.json"), logPath });
    // The script's status 3 is taken for a missing jsonschema module, so it counts as a missing
    // tool. Any other status but 0 is a failure of the log, reported with what the script printed.
    REQUIRE_TOOL(validator.status != 3, "python3-jsonschema");
    QVERIFY2(validator.status == 0, (validator.out + validator.err).constData());

    // And through the SARIF SDK's own validator, GitHub's rules too: no error, no warning.
    const QString sdk = QStringLiteral(SARIF_VALIDATOR);
    REQUIRE_TOOL(QFileInfo(sdk).isExecutable(), "the SARIF SDK's validator");
    const QString findingsPath = m_dir.filePath(QStringLiteral("validation.sarif"));
    // A report left by an earlier run of this test could otherwise be read as the result of this
    // one.
    QFile::remove(findingsPath);
    CommandSetup merged;
    // The tool's two output channels are read as one, so the failure messages below hold all it
    // said, in one text.
    merged.mergeChannels = true;
    const Run multitool = runCommand(sdk,
                                     { QStringLiteral("validate"), QStringLiteral("--rule-kind"),
                                       QStringLiteral("Gh;Sarif"), QStringLiteral("--level"),
                                       QStringLiteral("Error;Warning"), QStringLiteral("--output"),
                                       findingsPath, logPath },
                                     merged);
    const QByteArray said = multitool.out;
    QVERIFY2(multitool.status == 0, said.constData());
    const QJsonArray problems = QJsonDocument::fromJson(readFile(findingsPath))
                                        .object()
                                        .value(QLatin1String("runs"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("results"))
                                        .toArray();
    // Needed beside the check for problems: a report that was never written reads as empty bytes,
    // which give an empty list of results just as a valid log does.
    QVERIFY2(QFile::exists(findingsPath), said.constData());
    QVERIFY2(problems.isEmpty(), said.constData());
}

// Checks the form of each annotation first, then the fixed beginnings of some of them. The
// messages after that are left open.
void tst_LintCommand::github()
{
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=github"),
                             QStringLiteral("tree"), QStringLiteral("broken") });
    QCOMPARE(result.status, 2);
    // The workflow command's syntax: a command, properties without a bare ',' or ':', and a
    // message without a line break.
    static const QRegularExpression command(QStringLiteral(
            "^::(warning|error|notice) file=[^,:\\r\\n]+(,line=\\d+(,col=\\d+(,endColumn=\\d+)?)?)?"
            ",title=[^,:\\r\\n]+::[^\\r\\n]*$"));
    const QList<QByteArray> lines = result.out.split('\n');
    // Five annotations and the totals make six lines, each ended by a line feed, and the split
    // adds an empty seventh after the last one.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.last(), QByteArray());
    // Stops before the totals, which have no file= property and would not match the pattern.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(command.match(QString::fromUtf8(lines.at(i))).hasMatch(), lines.at(i).constData());
    // Then the totals, as a notice of their own.
    QCOMPARE(lines.at(5),
             QByteArray("::notice title=xmllinebreaks-compare::3 files checked: 1 error, 4 "
                        "warnings; 4 fixable with --fix."));
    QVERIFY2(lines.at(0).startsWith("::warning file=tree/a.svg,line=1,col=24,title=XLB001 "
                                    "literal-line-feed::literal line feed in attribute d"),
             lines.at(0).constData());
    QVERIFY2(lines.at(2).startsWith("::warning file=tree/sub/b.xml,line=1,col=7,endColumn=8,"),
             lines.at(2).constData());
    QVERIFY2(lines.at(4).startsWith("::error file=broken/bad.xml,line=3,col=1,title="),
             lines.at(4).constData());
}

// The rows differ in how the file is named and in where the workspace lies. Only the path of the
// first annotation is compared, so each row names the first document with a finding.
void tst_LintCommand::githubPaths_data()
{
    QTest::addColumn<QString>("file"); // as given; "ABS/" is the test's folder
    QTest::addColumn<QString>("workspace"); // GITHUB_WORKSPACE, "ABS/" as above; or empty
    QTest::addColumn<QString>("property"); // the first annotation's file=, "ABS/" as above

    // Relative to the working folder, as a repository's paths are: never "./".
    QTest::newRow("the working folder") << "." << QString() << "broken/bad.xml";
    // The dots are resolved before the path is printed: from tree/sub two steps up and into tree
    // again is plain tree.
    QTest::newRow("a folder with ./ and ..")
            << "./tree/sub/../../tree" << QString() << "tree/a.svg";
    QTest::newRow("an absolute name") << "ABS/tree" << QString() << "tree/a.svg";
    // The workspace, where a step runs in a folder below it.
    QTest::newRow("below the workspace") << "tree"
                                         << "ABS/.."
                                         << "NAME/tree/a.svg";
    QTest::newRow("the workspace, with a slash at the end") << "tree/sub"
                                                            << "ABS/"
                                                            << "tree/sub/b.xml";
    // No annotation can be placed on a file outside it: its absolute path says where it is.
    QTest::newRow("outside the workspace") << "tree"
                                           << "ABS/tree/sub"
                                           << "ABS/tree/a.svg";
}

// Puts the real folder into a row's texts, as its path is not known when the table is written, and
// then compares the first file= property.
void tst_LintCommand::githubPaths()
{
    QFETCH(QString, file);
    QFETCH(QString, workspace);
    QFETCH(QString, property);
    const auto resolved = [this](QString text) {
        // The workspace "ABS/.." is the parent of the test's folder, so the expected path starts
        // with that folder's own name. NAME/ stands for this name alone and ABS/ for the full
        // path.
        text.replace(QLatin1String("NAME/"), QDir(m_dir.path()).dirName() + QLatin1Char('/'));
        return text.replace(QLatin1String("ABS/"), m_dir.path() + QLatin1Char('/'));
    };
    const Run result =
            run({ QStringLiteral("--check"), QStringLiteral("--format=github"), resolved(file) },
                resolved(workspace));
    QVERIFY(result.status >= 1); // the folders hold a document that does not parse
    // The first comma ends the file= property, because a comma within the path would be written
    // %2C.
    const QByteArray first = result.out.left(result.out.indexOf(','));
    // The expected path gets its colons escaped as the command does it, which matters for an
    // absolute path with a drive letter.
    QCOMPARE(QString::fromUtf8(first),
             QStringLiteral("::warning file=")
                     + resolved(property).replace(QLatin1Char(':'), QLatin1String("%3A")));
}

void tst_LintCommand::githubSummary_data()
{
    QTest::addColumn<int>("findings");
    QTest::addColumn<QString>("notice");

    QTest::newRow("nothing found") << 0 << QString();
    QTest::newRow("all shown") << 10 << "1 file checked: 10 warnings; 10 fixable with --fix.";
    // GitHub shows ten of each kind a step: the rest are in the log alone, and the notice
    // says how many.
    QTest::newRow("past the step's limit")
            << 12
            << "1 file checked: 12 warnings; 12 fixable with --fix. GitHub shows 10 annotations "
               "of each kind a step (50 a job): 2 warnings are in this step's log only.";
}

// Builds a document with the number of findings the row asks for, in a folder of its own so that
// the shared counts stay the same.
void tst_LintCommand::githubSummary()
{
    QFETCH(int, findings);
    QFETCH(QString, notice);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QByteArray document = "<r";
    // Each attribute gets its own name, a0, a1 and so on, because XML does not allow the same name
    // twice in a tag. Each holds one tab and gives one warning.
    for (int i = 0; i < findings; ++i)
        document += " a" + QByteArray::number(i) + "=\"x\ty\"";
    document += "/>\n";
    QVERIFY(writeFile(folder.filePath(QStringLiteral("many.xml")), document));
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=github"),
                             folder.filePath(QStringLiteral("many.xml")) });
    QCOMPARE(result.status, findings > 0 ? 1 : 0);
    // The last piece of the split is empty and counts as a line. With 12 findings there are 12
    // annotations, the notice and the empty piece, 14 in all; with none the output is empty and
    // splits into a single empty piece.
    const QList<QByteArray> lines = result.out.split('\n');
    // Every finding is written, beyond the limit too: the log has them all.
    QCOMPARE(lines.count(), findings + (notice.isEmpty() ? 1 : 2));
    for (int i = 0; i < findings; ++i)
        QVERIFY2(lines.at(i).startsWith("::warning "), lines.at(i).constData());
    if (!notice.isEmpty()) {
        QCOMPARE(QString::fromUtf8(lines.at(findings)),
                 QStringLiteral("::notice title=xmllinebreaks-compare::") + notice);
    }
}

// The line feed in the file name must come out as %0A. Written as it is, it would end the workflow
// command in the middle of its path, and the count of line feeds below would be more than 2.
void tst_LintCommand::githubEscaping()
{
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=github"),
                             QStringLiteral("odd") });
    QCOMPARE(result.status, 1);
    QVERIFY2(result.out.startsWith("::warning file=odd/a%2Cb%3Ac%25d%0A.xml,line=1,col=8,"),
             result.out.constData());
    // The finding, then the totals.
    QCOMPARE(result.out.count('\n'), 2);
}

void tst_LintCommand::sameOutputWhateverTheJobs_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("json") << QStringLiteral("json");
}

// Takes the output of one job as the reference and asks for the same bytes from more jobs, on both
// channels. Findings and errors must therefore be put in the order of the files, whichever job
// finishes first.
void tst_LintCommand::sameOutputWhateverTheJobs()
{
    QFETCH(QString, format);
    REQUIRE_CONFORMANCE_SUITE();

    // The suite holds findings, documents that do not parse and clean ones, mixed.
    const QStringList arguments { QStringLiteral("--check"), QStringLiteral("--format"), format,
                                  ConformanceSuite::folder() };
    const Run one = run(arguments + QStringList { QStringLiteral("--jobs=1") });
    QCOMPARE(one.status, 2);
    // Guards the comparison below: with little or no output, equal results would say nothing about
    // the order.
    QVERIFY(one.out.count('\n') > 20);
    QVERIFY(one.err.count('\n') > 100);
    for (const char *jobs : { "--jobs=2", "--jobs=8", "--jobs=64" }) {
        const Run many = run(arguments + QStringList { QString::fromLatin1(jobs) });
        QCOMPARE(many.status, one.status);
        // The option is the failure message, so that a mismatch names the number of jobs and does
        // not print the whole output.
        QVERIFY2(many.out == one.out, jobs);
        QVERIFY2(many.err == one.err, jobs);
    }
}

// Names 40 files one by one, of which every third does not exist, so readable and unreadable ones
// alternate and fall to different jobs.
void tst_LintCommand::uncheckedInOrderWhateverTheJobs()
{
    // Files that cannot be read among files with findings: the JSON lists them in the files'
    // order, however the jobs shared them out.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList arguments { QStringLiteral("--check"), QStringLiteral("--format=json") };
    QJsonArray expected;
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits, f00.xml to f39.xml, so sorting by name gives the
        // same order as the arguments.
        const QString path =
                folder.filePath(QStringLiteral("f%1.xml").arg(i, 2, 10, QLatin1Char('0')));
        arguments.append(path);
        // The multiples of 3 from 0 to 39 are 14 files, which are named but never written. The
        // other 26 get one break each, hence the 26 diagnostics below.
        if (i % 3 == 0)
            expected.append(path);
        else
            QVERIFY(writeFile(path, "<r k=\"a\nb\"/>\n"));
    }
    for (const char *jobs : { "--jobs=1", "--jobs=8" }) {
        const Run result = run(arguments + QStringList { QString::fromLatin1(jobs) });
        QCOMPARE(result.status, 2);
        const QJsonObject json = QJsonDocument::fromJson(result.out).object();
        QJsonArray unchecked;
        for (const QJsonValue &failure : json.value(QLatin1String("unchecked")).toArray())
            unchecked.append(failure.toObject().value(QLatin1String("file")));
        QVERIFY2(unchecked == expected, jobs);
        // Shows that the missing files did not stop the others from being checked.
        QCOMPARE(json.value(QLatin1String("diagnostics")).toArray().size(), 26);
    }
}

// Fixes a copy of the tree folder, because --in-place rewrites the files and the shared ones are
// needed with their breaks.
void tst_LintCommand::fixFolderInPlace()
{
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    // Made before the files are copied, since QFile::copy() does not create the target's folder.
    QVERIFY(QDir(copy.path()).mkpath(QStringLiteral("sub")));
    for (const char *name : { "a.svg", "sub/b.xml", "notes.txt" }) {
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("tree/") + QLatin1String(name)),
                            copy.filePath(QLatin1String(name))));
    }

    const Run fixed = run({ QStringLiteral("--fix"), QStringLiteral("--in-place"), copy.path() });
    // Each file replaced, then the totals.
    QCOMPARE(fixed.err, QByteArray("2 files checked: 2 fixed, 3 breaks written as references\n"));
    QCOMPARE(QString::fromUtf8(fixed.out),
             copy.path() + QStringLiteral("/a.svg: 2 breaks written as references\n") + copy.path()
                     + QStringLiteral("/sub/b.xml: 1 break written as references\n"));
    // A fix that changed something ends with 1, as a check with findings does, so a hook notices
    // that files were rewritten.
    QCOMPARE(fixed.status, 1);
    QCOMPARE(readFile(copy.filePath(QStringLiteral("a.svg"))),
             QByteArray("<svg d=\"x\"><path d=\"M 0&#10;1\" id=\"a&#10;b\"/></svg>\n"));
    // The tab becomes a character reference, which an XML reader keeps as a tab, while a literal
    // one in an attribute value reads as a space.
    QCOMPARE(readFile(copy.filePath(QStringLiteral("sub/b.xml"))),
             QByteArray("<r k=\"&#9;q\"/>\n"));
    // A file the walk does not choose is left alone.
    QCOMPARE(readFile(copy.filePath(QStringLiteral("notes.txt"))), QByteArray("<r k=\"a\nb\"/>\n"));

    // The fixed files must pass a check with no output and status 0. The copy of notes.txt still
    // has its break, but a walk does not choose it.
    const Run again = run({ QStringLiteral("--check"), copy.path() });
    QCOMPARE(again.out, QByteArray());
    QCOMPARE(again.status, 0);
}

// Both findings point at the reference in the doc tag, 3:9, where the eight characters <doc a="
// come before it, and not at the declaration, whose line the message gives.
void tst_LintCommand::entityMessagesOfEachFile()
{
    // The same element, attribute and rule, but another entity and break in each file: each
    // message says its own.
    const QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("entities")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("entities/a.xml")),
                      "<!DOCTYPE doc [<!ENTITY e \"x\ny\">]>\n<doc a=\"&e;\"/>\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("entities/b.xml")),
                      "<!DOCTYPE doc [\n<!ENTITY f \"x\ty\">]>\n<doc a=\"&f;\"/>\n"));
    // With one job the same worker takes both files in turn, so a message kept from a.xml and used
    // again for b.xml would show.
    const Run result = run({ QStringLiteral("--check"), QStringLiteral("--format=concise"),
                             QStringLiteral("--jobs=1"), QStringLiteral("entities") });
    QCOMPARE(result.status, 1);
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith("entities/a.xml:3:9: warning: literal line feed from entity e "
                                    "(declared at line 1)"),
             lines.at(0).constData());
    QVERIFY2(lines.at(1).startsWith("entities/b.xml:3:9: warning: literal tab from entity f "
                                    "(declared at line 2)"),
             lines.at(1).constData());
}

// Rows for each mode's --format, with a wrong name, a name of another mode or an empty one. err is
// the whole of standard error and outStart the beginning of standard output.
void tst_LintCommand::formatOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("outStart");

    const QString file = QStringLiteral("tree/sub/b.xml");
    const QString tryHelp =
            QStringLiteral("\nTry 'xmllinebreaks-compare --help' for more information.\n");
    const QString unknown = QStringLiteral("xmllinebreaks-compare: unknown format ");
    // Each mode takes its own formats, and an empty name is its default, but --port's.
    QTest::newRow("--check, empty: text")
            << QStringList { "--check", "--format=", file } << 1
            << QStringLiteral("1 file checked: 1 warning; 1 fixable with --fix\n")
            << QStringLiteral("tree/sub/b.xml:1:7: warning: literal tab");
    // Format names are case-sensitive, and the message lists the ones this mode takes.
    QTest::newRow("--check, a name in capitals")
            << QStringList { "--check", "--format=SARIF", file } << 2
            << unknown + "'SARIF' for --check (text, concise, json, sarif or github)" + tryHelp
            << QString();
    QTest::newRow("the comparison, empty: the table")
            << QStringList { "--format=", "--all", file } << 0 << QString()
            << QStringLiteral("tree/sub/b.xml\nLine:Col");
    // text is a format of --check and --port but not of the comparison, so the message offers the
    // comparison's two.
    QTest::newRow("the comparison, text")
            << QStringList { "--format=text", file } << 2
            << unknown + "'text' (table or json)" + tryHelp << QString();
    QTest::newRow("--port, sarif")
            << QStringList { "--port", "--format=sarif", file } << 2
            << unknown + "'sarif' (text, table or json)" + tryHelp << QString();
    QTest::newRow("--port, empty") << QStringList { "--port", "--format=", file } << 2
                                   << unknown + "'' (text, table or json)" + tryHelp << QString();
}

// Compares standard error first, so that a row refused for an unexpected reason fails with the
// message that was printed.
void tst_LintCommand::formatOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, outStart);

    const Run result = run(arguments);
    QCOMPARE(QString::fromUtf8(result.err), err);
    QCOMPARE(result.status, status);
    QVERIFY2(result.out.startsWith(outStart.toUtf8()), result.out.constData());
    // Every text starts with an empty one, so the check before says nothing for these rows: a
    // refused command must print nothing on standard output.
    if (outStart.isEmpty())
        QCOMPARE(result.out, QByteArray());
}

// Rows for options that change what is reported, for --explain, and for mistyped options. Plain
// literals in the rows are read as UTF-8, which keeps the "…" at the end as the single character
// that reportOptions() looks for.
void tst_LintCommand::reportOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // all of it; "…" at the end: how it begins
    QTest::addColumn<QString>("err"); // the same

    const QString tryHelp =
            QStringLiteral("\nTry 'xmllinebreaks-compare --help' for more information.\n");
    // The counts of each rule, the most first, in place of the findings; the totals still.
    QTest::newRow("--statistics") << QStringList { "--check", "--statistics", "tree", "broken" }
                                  << 2
                                  << "3  XLB001  literal-line-feed  fixable\n"
                                     "1  XLB004  literal-tab        fixable\n"
                                     "1  XLB900  parse-error\n"
                                  << "broken/bad.xml:3:1: error: …";
    QTest::newRow("--statistics of a format for programs")
            << QStringList { "--check", "--statistics", "--format=json", "tree" } << 2 << QString()
            << "xmllinebreaks-compare: --statistics needs --check in a text format (text or "
               "concise)"
                    + tryHelp;
    // Nothing but errors, and the same status.
    QTest::newRow("--quiet, warnings only")
            << QStringList { "--check", "--quiet", "tree" } << 1 << QString() << QString();
    // The warning for the break in bad.xml is dropped, but its parse error stays and sets the
    // status to 2.
    QTest::newRow("--quiet, and an error") << QStringList { "--check", "--quiet", "tree", "broken" }
                                           << 2 << QString() << "broken/bad.xml:3:1: error: …";
    QTest::newRow("--quiet, github")
            << QStringList { "--check", "--quiet", "--format=github", "tree/sub", "broken" } << 2
            << "::error file=broken/bad.xml,line=3,col=1,title=XLB900 parse-error::Premature end "
               "of document.\n"
            << "broken/bad.xml:3:1: error: …";
    // 0 for what would be 1; an error still 2.
    QTest::newRow("--exit-zero") << QStringList { "--check", "--exit-zero", "--format=concise",
                                                  "tree/sub" }
                                 << 0 << "tree/sub/b.xml:1:7: warning: literal tab…"
                                 << "1 file checked: 1 warning; 1 fixable with --fix\n";
    // Only a 1 is turned into 0. The parse error keeps its 2, so a script still sees that a
    // document could not be checked.
    QTest::newRow("--exit-zero, and an error")
            << QStringList { "--check", "--exit-zero", "--statistics", "broken" } << 2
            << "1  XLB001…"
            << "broken/bad.xml:3:1: error: …";
    // Without --in-place the fixed document goes to standard output and the file stays as it is,
    // which the shared folder needs.
    QTest::newRow("--exit-zero, the fix of one file")
            << QStringList { "--fix", "--exit-zero", "tree/sub/b.xml" } << 0 << "<r k=\"&#9;q\"/>\n"
            << QString();
    // A rule's page, by code or name, made of its row as docs/rules.md is.
    QTest::newRow("--explain") << QStringList { "--explain", "xlb004" } << 0
                               << "## XLB004 literal-tab\n\nA tab written literally in an "
                                  "attribute value reads as a space.\n\n…"
                               << QString();
    // The name after an equals sign finds the rule as its code does, and the row above shows that
    // the code may be in lower case.
    QTest::newRow("--explain, a name") << QStringList { "--explain=parse-error" } << 0
                                       << "## XLB900 parse-error\n…" << QString();
    QTest::newRow("--explain, unknown")
            << QStringList { "--explain", "XLB999" } << 2 << QString()
            << "xmllinebreaks-compare: unknown rule 'XLB999' (XLB001, XLB002, …";
    QTest::newRow("--explain with a file")
            << QStringList { "--explain", "XLB001", "tree" } << 2 << QString()
            << "xmllinebreaks-compare: --explain takes a rule's code alone" + tryHelp;
    // Options as people type them: one dash for two, a letter wrong, --help-all.
    QTest::newRow("a long option with one dash")
            << QStringList { "-check", "tree" } << 2 << QString()
            << "xmllinebreaks-compare: unknown option '-check': long options take two dashes, "
               "'--check'"
                    + tryHelp;
    QTest::newRow("a letter left out") << QStringList { "--chek", "tree" } << 2 << QString()
                                       << "xmllinebreaks-compare: unknown option '--chek'; did "
                                          "you mean '--check'?"
                    + tryHelp;
    QTest::newRow("two letters swapped, with a value")
            << QStringList { "--check", "--fromat=json", "tree" } << 2 << QString()
            << "xmllinebreaks-compare: unknown option '--fromat'; did you mean '--format'?"
                    + tryHelp;
    // With no known option near it there is no suggestion, and the message is the one of Qt's own
    // command line parser, which names the option without its dashes.
    QTest::newRow("nothing close") << QStringList { "--xyzzy", "tree" } << 2 << QString()
                                   << "xmllinebreaks-compare: Unknown option 'xyzzy'." + tryHelp;
    // An option's value is not an option, whatever it looks like.
    QTest::newRow("a value that looks like an option")
            << QStringList { "--check", "--format=concise", "--exclude", "-chek", "tree/sub" } << 1
            << "tree/sub/b.xml:1:7: warning: …"
            << "1 file checked: 1 warning; …";
    QTest::newRow("--help-all") << QStringList { "--help-all" } << 0 << "Usage: …" << QString();
    // The comparison of a document without the demo's names says what it looked for.
    const QString noDemoNames = QStringLiteral(
            "xmllinebreaks-compare: tree/sub/b.xml: note: no element INVALID_ELEMENT or "
            "VALID_ELEMENT with an attribute TEXT, the names the comparison takes by default; "
            "--all shows every attribute of every element\n");
    // The document has only an element r with an attribute k, so the table has nothing to show
    // under its heading, and the note says why. The status is still 0.
    QTest::newRow("the comparison without the demo's names")
            << QStringList { "tree/sub/b.xml" } << 0 << "tree/sub/b.xml\nLine:Col…" << noDemoNames;
    QTest::newRow("the comparison with --all") << QStringList { "--all", "tree/sub/b.xml" } << 0
                                               << "tree/sub/b.xml\nLine:Col…" << QString();
    QTest::newRow("the comparison of names given")
            << QStringList { "--element=r", "tree/sub/b.xml" } << 0 << "tree/sub/b.xml\nLine:Col…"
            << QString();
    QTest::newRow("--exit-zero of the comparison")
            << QStringList { "--exit-zero", "tree/sub/b.xml" } << 2 << QString()
            << "xmllinebreaks-compare: --exit-zero needs --check, --fix or --port" + tryHelp;
}

// Compares both channels before the status, so that a row that fails shows what the command said
// and not just a number.
void tst_LintCommand::reportOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Run result = run(arguments);
    const auto matches = [](const QByteArray &actual, const QString &expected) {
        const QString text = QString::fromUtf8(actual);
        // U+2026 is the "…" of the table. It is cut off, and what is left must be the beginning of
        // the output. Without it the whole output must be equal, so an empty expectation means
        // that nothing was printed.
        if (expected.endsWith(QChar(0x2026)))
            return text.startsWith(expected.chopped(1));
        return text == expected;
    };
    QVERIFY2(matches(result.err, err), result.err.constData());
    QVERIFY2(matches(result.out, out), result.out.constData());
    QCOMPARE(result.status, status);
}

// The help names every mode's formats, its default first, from their tables.
void tst_LintCommand::formatHelp()
{
    const Run result = run({ QStringLiteral("--help") });
    QCOMPARE(result.status, 0);
    // Qt wraps the descriptions to the width: their words, one space apart.
    const QString help = QString::fromUtf8(result.out).simplified();
    QVERIFY2(help.contains(QLatin1String(
                     "--format <FORMAT> table (default) or json; with --check text (default), "
                     "concise, json, sarif or github; with --port text (default), table or "
                     "json. ")),
             qPrintable(help));
    // The option that starts another build of the command names both of its possible defaults, one
    // for each major version of Qt.
    QVERIFY2(help.contains(QLatin1String("(default: beside this one, as xmllinebreaks-compare-qt5 "
                                         "or -qt6).")),
             qPrintable(help));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The .moc file
// after it is needed because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_LintCommand)
#include "tst_lintcommand.moc"
