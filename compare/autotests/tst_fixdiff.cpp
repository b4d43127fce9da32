/*
 * Runs the command at COMMAND_PATH on small XML documents in temporary folders and checks its exit
 * status, both output streams and the bytes left on disk. A folder is held in memory as a map from
 * relative path to content: writeFiles lays it out, run starts a program on it, and readFiles
 * takes it back for comparison. The diff test keeps three equal copies, one for the command
 * itself, one for git and one for patch. The order there matters, as the diff has to be taken
 * before the same folder is fixed in place.
 */
#include "commandrun.h"

#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

// --diff: the fixes as a unified diff, which git apply and patch -p1 apply, each giving what
// --fix --in-place writes; and what --fix --in-place says of the files it changed.
class tst_FixDiff : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first, then runs its partner once for each row that
    // it added.
    void appliesAsTheFix_data();
    void appliesAsTheFix();
    void refused_data();
    void refused();
    void inPlaceReport();
};

namespace {

using Files = QMap<QString, QByteArray>;

using Run = CommandRun;

// The tests pass relative arguments such as "." and "doc.xml", so they rely on the program
// resolving them against folder; input is what git and patch read as the diff.
Run run(const QString &program, const QStringList &arguments, const QString &folder,
        const QByteArray &input = QByteArray())
{
    return runCommand(program, arguments, CommandSetup(folder, input));
}

// Adds to what the folder already holds: a file of the same name is overwritten, others stay. A
// short or failed write gives false at once, leaving the files before it in place.
bool writeFiles(const QString &folder, const Files &files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = folder + QLatin1Char('/') + file.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size())
            return false;
    }
    return true;
}

// Keys are relative paths with forward slashes, as in the maps given to writeFiles, so the two
// compare directly. Hidden files count too, and anything a tool leaves behind, such as a reject
// file, appears as an extra key and fails the comparison. Reading without the Text flag keeps each
// CR.
Files readFiles(const QString &folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), in.readAll());
    }
    return files;
}

// Empty if the program is not on the PATH.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

} // namespace

void tst_FixDiff::appliesAsTheFix_data()
{
    QTest::addColumn<Files>("files");
    // Hunks summed over all the files of a row, not per file.
    QTest::addColumn<int>("hunks");

    QTest::newRow("a line feed and a tab")
            << Files { { "settings.xml",
                         "<?xml version=\"1.0\"?>\n<config>\n  <a TEXT=\"first line\n"
                         "    second line\"/>\n  <b TEXT=\"already&#10;a reference\"/>\n"
                         "  <c TEXT=\"tab\there\"/>\n</config>\n" } }
            << 1;
    // Lines end at a line feed for patch: a CR stays on its line, a CR LF joins two.
    QTest::newRow("CR LF, a lone CR, no line feed at the end")
            << Files { { "crlf.xml", "<r>\r\n<q b=\"p\r\nq\" c=\"lone\rcr\"/></r>" } } << 1;
    // Ten unchanged lines part the two breaks. With the usual three lines of context on each side,
    // six are taken and the hunks stay apart; in the next row only two lines lie between, so the
    // contexts meet in one hunk.
    QString far = QStringLiteral("<r a=\"x\ty\">\n");
    for (int i = 0; i < 10; ++i)
        far += QStringLiteral("<!-- %1 -->\n").arg(i);
    far += QStringLiteral("<q b=\"1\n2\"/>\n</r>\n");
    QTest::newRow("breaks far apart: two hunks") << Files { { "far.xml", far.toUtf8() } } << 2;
    QTest::newRow("breaks close together: one hunk")
            << Files { { "near.xml",
                         "<r a=\"x\ty\">\n<!-- 1 -->\n<!-- 2 -->\n<q b=\"1\n2\"/>\n"
                         "</r>\n" } }
            << 1;
    // Three files but two hunks: clean.xml already has its break as a reference and must not
    // appear in the diff.
    QTest::newRow("names to quote, in folders")
            << Files { { "odd dir/a b\t\"c\\d.xml", "<r a=\"1\n2\"/>\n" },
                       { "sub/deeper/e.xml", "<r a=\"1\t2\"/>\n" },
                       { "clean.xml", "<r a=\"1&#10;2\"/>\n" } }
            << 2;
    // Shown as octal bytes, which git and patch read back as the names' own.
    QTest::newRow("names that would reorder the line or drive a terminal or a runner")
            << Files { { "h\u202Eg\u2066x\u2069.xml", "<r a=\"1\n2\"/>\n" },
                       { "soft\u00AD\u200B\uFEFFhidden.xml", "<r a=\"1\n2\"/>\n" },
                       { "c##[error]d\u009b31m.xml", "<r a=\"1\t2\"/>\n" },
                       { "joined\u200C\u200D.xml", "<r a=\"1\t2\"/>\n" } }
            << 4;
    // The bytes E9 and E8 are not valid UTF-8 here, so the diff has to carry them as they are for
    // the results to match.
    QTest::newRow("ISO-8859-1") << Files {
        { "latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r a=\"\xe9\n\xe8\"/>\n" }
    } << 1;
}

// The diff applied by git apply and by patch -p1 gives, file for file and byte for byte, what
// --fix --in-place writes.
void tst_FixDiff::appliesAsTheFix()
{
    QFETCH(Files, files);
    QFETCH(int, hunks);
    const QString git = tool("git");
    const QString patch = tool("patch");
    // A skip would let a CI run pass without testing anything, so there a missing tool is a
    // failure.
    if (git.isEmpty() || patch.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("git or patch is missing (scripts/test.sh installs them)");
        QSKIP("git or patch is missing (scripts/test.sh installs them)");
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fixed = dir.filePath(QStringLiteral("fixed"));
    const QString byGit = dir.filePath(QStringLiteral("git"));
    const QString byPatch = dir.filePath(QStringLiteral("patch"));
    for (const QString &folder : { fixed, byGit, byPatch })
        QVERIFY(writeFiles(folder, files));

    const Run diff = run(QStringLiteral(COMMAND_PATH),
                         { QStringLiteral("--diff"), QStringLiteral(".") }, fixed);
    QCOMPARE(diff.err, QByteArray());
    QCOMPARE(diff.status, 1);
    // The leading line feed ties the match to the start of a line; the file headers precede the
    // first hunk, so none is missed.
    QCOMPARE(diff.out.count("\n@@ -"), hunks);
    // The headers' names show nothing that hides itself or reorders the line, and no control
    // character or workflow command: the lines of the files are the files' own.
    for (const QString &line : QString::fromUtf8(diff.out).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("diff --git "))
            && !line.startsWith(QLatin1String("--- ")) && !line.startsWith(QLatin1String("+++ ")))
            continue;
        QVERIFY2(!line.contains(QLatin1String("##[")), qPrintable(line));
        for (const QChar c : line) {
            const bool joiner = c.unicode() == 0x200C || c.unicode() == 0x200D;
            // From U+00A0 up, format characters fail except the two joiners: U+202E must be
            // escaped, U+200C may stand. Below that only 0x20 to 0x7E pass, which also shuts out
            // DEL and controls such as U+009B.
            QVERIFY2(c.unicode() >= 0xA0 ? joiner || c.category() != QChar::Other_Format
                                         : c.unicode() >= 0x20 && c.unicode() < 0x7F,
                     qPrintable(line));
        }
    }
    // It writes nothing.
    QCOMPARE(readFiles(fixed), files);

    const Run fix = run(
            QStringLiteral(COMMAND_PATH),
            { QStringLiteral("--fix"), QStringLiteral("--in-place"), QStringLiteral(".") }, fixed);
    QCOMPARE(fix.status, 1);
    const Files expected = readFiles(fixed);
    // Without this, a fix that changed nothing would let both comparisons below pass on untouched
    // files.
    QVERIFY(expected != files);

    // The dash makes git read the diff from standard input; it drops the first path component by
    // default, which patch needs -p1 for.
    const Run applied = run(git, { QStringLiteral("apply"), QStringLiteral("-") }, byGit, diff.out);
    QVERIFY2(applied.status == 0, (applied.err + diff.out).constData());
    QCOMPARE(readFiles(byGit), expected);
    const Run patched =
            run(patch, { QStringLiteral("-p1"), QStringLiteral("--quiet") }, byPatch, diff.out);
    // patch reports failed hunks on standard output, so that goes into the message as well.
    QVERIFY2(patched.status == 0, (patched.out + patched.err + diff.out).constData());
    QCOMPARE(readFiles(byPatch), expected);
}

void tst_FixDiff::refused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    QTest::newRow("nothing to fix") << QByteArray("<r a=\"1&#10;2\"/>\n") << 0 << QString();
    // Both tools take a UTF-16 file as binary: the fix in place is the way.
    QByteArray utf16("\xff\xfe");
    // After the little-endian byte order mark, each ASCII character becomes its own byte and a
    // zero: "<" is 3C 00.
    for (const char c : QByteArray("<r a=\"1\n2\"/>\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    QTest::newRow("UTF-16") << utf16 << 2
                            << "xmllinebreaks-compare: doc.xml: no diff of a document in UTF-16: "
                               "patch and git take it as binary; --fix --in-place fixes it\n";
    QTest::newRow("not well-formed") << QByteArray("<r a=\"1\n2\">") << 2
                                     << "doc.xml:2:3: error: Premature end of document.\n";
}

void tst_FixDiff::refused()
{
    QFETCH(QByteArray, document);
    QFETCH(int, status);
    QFETCH(QString, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFiles(dir.path(), { { QStringLiteral("doc.xml"), document } }));
    const Run diff = run(QStringLiteral(COMMAND_PATH),
                         { QStringLiteral("--diff"), QStringLiteral("doc.xml") }, dir.path());
    QCOMPARE(QString::fromUtf8(diff.err), err);
    QCOMPARE(diff.out, QByteArray());
    QCOMPARE(diff.status, status);
}

// Each file it replaced on standard output, in the files' order, and the totals after them.
void tst_FixDiff::inPlaceReport()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // a.xml has a line feed and a tab, so 2 breaks; b.xml has none left to fix; the CR LF in c.xml
    // counts as 1. That makes 3 breaks in 2 of 3 files.
    QVERIFY(writeFiles(dir.path(),
                       { { QStringLiteral("a.xml"), "<r a=\"1\n2\" b=\"3\t4\"/>\n" },
                         { QStringLiteral("b.xml"), "<r a=\"1&#10;2\"/>\n" },
                         { QStringLiteral("sub/c.xml"), "<r a=\"1\r\n2\"/>\n" } }));
    const QStringList fix { QStringLiteral("--fix"), QStringLiteral("--in-place"),
                            QStringLiteral(".") };
    const Run fixed = run(QStringLiteral(COMMAND_PATH), fix, dir.path());
    QCOMPARE(fixed.status, 1);
    QCOMPARE(fixed.out,
             QByteArray("./a.xml: 2 breaks written as references\n"
                        "./sub/c.xml: 1 break written as references\n"));
    QCOMPARE(fixed.err, QByteArray("3 files checked: 2 fixed, 3 breaks written as references\n"));
    // Nothing left: nothing said.
    const Run again = run(QStringLiteral(COMMAND_PATH), fix, dir.path());
    // Depends on the run before having rewritten a.xml and sub/c.xml in this same folder.
    QCOMPARE(again.status, 0);
    QCOMPARE(again.out, QByteArray());
    QCOMPARE(again.err, QByteArray());
    // --quiet: errors alone.
    QVERIFY(writeFiles(dir.path(), { { QStringLiteral("a.xml"), "<r a=\"1\n2\"/>\n" } }));
    const Run quiet =
            run(QStringLiteral(COMMAND_PATH), fix + QStringList { "--quiet" }, dir.path());
    // Only a.xml was put back with a break, so the status comes from it alone: it still tells of
    // the fix when both streams are silent.
    QCOMPARE(quiet.status, 1);
    QCOMPARE(quiet.out + quiet.err, QByteArray());
}

QTEST_GUILESS_MAIN(tst_FixDiff)
#include "tst_fixdiff.moc"
