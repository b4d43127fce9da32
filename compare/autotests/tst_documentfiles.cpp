/*
 * Checks which entries listDocumentFiles() returns for command-line arguments, in which order and
 * with which errors or notes. One temporary folder holds all the fixtures; initTestCase() makes it
 * the current folder and points git's user configuration into it, so it has to run before anything
 * calls git. The table-driven tests give a DocumentFileFilter and compare entryNames() of the
 * result with the expected names. The git tests build real repositories with the git command, and
 * unusableLibgit2() runs the built program as a child process with a replaced library.
 */
#include "commandrun.h"
#include "cli/documentfiles.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace XmlLineBreaks;

// Which documents a folder on the command line stands for, in which order, and what is said
// of what cannot be read.
class tst_DocumentFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here, with initTestCase() before them all and
    // each _data() function before its test. The later tests add their own folders beside "tree"
    // and leave that one as it was made.
    void initTestCase();
    void listing_data();
    void listing();
    void extensions_data();
    void extensions();
    void order();
    void gitIgnores_data();
    void gitIgnores();
    void unusableRepository_data();
    void unusableRepository();
    void unusableLibgit2_data();
    void unusableLibgit2();
    void unreadableFolder();
    void unfaithfulName();

private:
    // The folder is taken relative to m_dir, and an empty one means m_dir itself. Only an exit
    // status of 0 counts as success.
    bool git(const QStringList &arguments, const QString &folder = QString()) const;
    bool makeRepository(const QString &name) const;

    // Root of every fixture and the current folder during the tests, so a relative argument such
    // as "tree" is found here. It is removed with its contents when the test object is destroyed,
    // which needs folders that can still be read and names that Qt can decode.
    QTemporaryDir m_dir;
};

namespace {

// Creates an empty file, or empties one that exists, since WriteOnly truncates. The parent folder
// must already be there, otherwise open() fails and the caller's QVERIFY stops the test.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Replaces the whole content of the file. A short write or the -1 of a failed one differs from
// bytes.size() and gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each entry as its display name; an entry that is no document with what is said of it.
QStringList entryNames(const QVector<DocumentFile> &files)
{
    QStringList names;
    for (const DocumentFile &file : files) {
        if (file.errorString.isEmpty()) {
            names.append(file.displayName);
        } else {
            // The kind of the failure goes into the text along with the words, so the expected
            // lists tell a note from an error: "plain.txt: note: left out by ..." is a note,
            // "tree/empty: no document to check: ..." an error.
            names.append(file.displayName + QLatin1String(": ")
                         + Failure(file.errorKind, file.errorString).message());
        }
    }
    return names;
}

} // namespace

bool tst_DocumentFiles::git(const QStringList &arguments, const QString &folder) const
{
    return runCommand(QStringLiteral("git"), arguments,
                      CommandSetup(folder.isEmpty() ? m_dir.path() : m_dir.filePath(folder)))
                   .status
            == 0;
}

// mkpath() also succeeds for a folder that exists, so a folder already filled with files can be
// turned into a repository afterwards, as gitIgnores() does with plain/inner and repo/vendor/lib.
bool tst_DocumentFiles::makeRepository(const QString &name) const
{
    return QDir(m_dir.path()).mkpath(name)
            && git({ QStringLiteral("init"), QStringLiteral("-q") }, name);
}

void tst_DocumentFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir root(m_dir.path());
    // The folders come first because touch() makes none. tree/.git is a plain folder here, not a
    // repository: a walk of "tree" must pass over its config.xml, while naming "tree/.git" must
    // list it.
    for (const char *folder : { "tree/sub/deeper", "tree/.git", "tree/build", "tree/empty" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    for (const char *file :
         { "tree/b.xml", "tree/a.SVG", "tree/notes.txt", "tree/README", "tree/.hidden.xml",
           "tree/sub/form.ui", "tree/sub/deeper/style.xsl", "tree/sub/deeper/data.json",
           "tree/.git/config.xml", "tree/build/generated.xml", "tree/a.xml.in", "plain.txt" })
        QVERIFY(touch(root.filePath(QString::fromLatin1(file))));
    // No link is followed, to a file or to a folder (the walk's own among them), nor listed.
    QVERIFY(QFile::link(QStringLiteral("b.xml"), root.filePath(QStringLiteral("tree/link.xml"))));
    // Link targets are relative to the folder that holds the link, so "sub" is tree/sub and "."
    // below is tree itself. Following the latter would walk the same folder again and again.
    QVERIFY(QFile::link(QStringLiteral("sub"), root.filePath(QStringLiteral("tree/sublink"))));
    QVERIFY(QFile::link(QStringLiteral("."), root.filePath(QStringLiteral("tree/loop"))));
    // This link names itself and so resolves to no file. It has a document's extension, yet a walk
    // must neither list it nor report it.
    QVERIFY(QFile::link(QStringLiteral("gone.xml"),
                        root.filePath(QStringLiteral("tree/gone.xml"))));
    // The rows give relative arguments and expect relative display names, so the tests depend on
    // this folder staying the current one.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    // git, and libgit2 in this process, take the user's files from here: the global excludes
    // file is git/ignore in XDG_CONFIG_HOME, and nothing of the real user's is read.
    qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home/config"))));
    // Keeps git from reading the system-wide configuration, which could otherwise bring in
    // settings of the machine the test runs on.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(root.mkpath(QStringLiteral("home/config/git")));
    // The pattern shows whether the global excludes are applied: repo/global.xml disappears when
    // git's ignores are on, while plain/global.xml stays because it lies in no repository.
    QVERIFY(writeFile(root.filePath(QStringLiteral("home/config/git/ignore")), "global.xml\n"));
}

void tst_DocumentFiles::listing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<QStringList>("expected"); // display names, in order

    // An empty include list means the default extensions decide, and an empty exclude list leaves
    // nothing out.
    const QStringList none;
    const QStringList tree { QStringLiteral("tree") };
    // Sorted by path below the folder: "a.SVG" before "b.xml", "sub/" after both.
    QTest::newRow("default extensions")
            << tree << none << none << QStringList { "tree/.hidden.xml",
                                                     "tree/a.SVG",
                                                     "tree/b.xml",
                                                     "tree/build/generated.xml",
                                                     "tree/sub/deeper/style.xsl",
                                                     "tree/sub/form.ui" };
    QTest::newRow("trailing slash")
            << QStringList { "tree/sub/" } << none << none
            << QStringList { "tree/sub/deeper/style.xsl", "tree/sub/form.ui" };
    // The display name begins with the argument as it was typed, so "." gives
    // "./tree/sub/form.ui". In the row above, the slash that ends "tree/sub/" is not doubled.
    QTest::newRow("dot") << QStringList { "." } << QStringList { "*.ui" } << none
                         << QStringList { "./tree/sub/form.ui" };
    QTest::newRow("hidden folder named") << QStringList { "tree/.git" } << none << none
                                         << QStringList { "tree/.git/config.xml" };
    QTest::newRow("include instead of the extensions")
            << tree << QStringList { "*.in", "*.json" } << none
            << QStringList { "tree/a.xml.in", "tree/sub/deeper/data.json" };
    QTest::newRow("include by path")
            << tree << QStringList { "sub/*" } << none << QStringList { "tree/sub/form.ui" };
    // A glob without a slash that matches a folder's name leaves out what lies below it: "build"
    // takes away build/generated.xml and "deeper" takes away sub/deeper/style.xsl. The two globs
    // that match only links change nothing and bring no note.
    QTest::newRow("exclude a folder by name")
            << tree << none << QStringList { "build", "deeper", "*link*", "gone.*" }
            << QStringList { "tree/.hidden.xml", "tree/a.SVG", "tree/b.xml", "tree/sub/form.ui" };
    QTest::newRow("exclude by path")
            << tree << none << QStringList { "sub/deeper/*.xsl", "*/*.xml" }
            << QStringList { "tree/.hidden.xml", "tree/a.SVG", "tree/b.xml", "tree/sub/form.ui" };
    // The file is a.SVG, so the include "*.SVG" takes it and the exclude "*.svg" does not touch
    // it. File extensions, in contrast, match in any case.
    QTest::newRow("exclude is case-sensitive")
            << tree << QStringList { "*.svg", "*.SVG" } << QStringList { "*.svg" }
            << QStringList { "tree/a.SVG" };
    // Named files are taken as they are, in the order given, folders expanded in place.
    QTest::newRow("files and folders")
            << QStringList { "plain.txt", "tree/sub", "-", "missing.xml" } << none
            << QStringList { "*.json" }
            << QStringList { "plain.txt", "tree/sub/deeper/style.xsl", "tree/sub/form.ui", "-",
                             "missing.xml" };
    // The exclude globs leave out files named as they leave them out of a walk of ".": a
    // glob without a slash by any name of the path, one with a slash by the path from here.
    const QString absolute = m_dir.filePath(QStringLiteral("tree/b.xml"));
    QTest::newRow("files named, excluded")
            << QStringList { "plain.txt", "tree/sub/form.ui", "./tree/b.xml", absolute,
                             "-",         "tree/a.SVG" }
            << none << QStringList { "*.txt", "sub", "tree/*.xml" }
            << QStringList { "plain.txt: note: left out by the exclude glob '*.txt'",
                             "tree/sub/form.ui: note: left out by the exclude glob 'sub'",
                             "./tree/b.xml: note: left out by the exclude glob 'tree/*.xml'",
                             absolute + ": note: left out by the exclude glob 'tree/*.xml'",
                             "-",
                             "tree/a.SVG" };
    QTest::newRow("files named, a path glob from here")
            << QStringList { "tree/sub/form.ui", "tree/b.xml" } << none
            << QStringList { "sub/*", "b.xml/*", "tree/sub/deeper/*" }
            << QStringList { "tree/sub/form.ui", "tree/b.xml" };
    // A FILE that stands for no document is an error, or a note where globs left them out.
    QTest::newRow("empty folder")
            << QStringList { "tree/empty" } << none << none
            << QStringList { "tree/empty: no document to check: no file below it has an "
                             "XML-family extension" };
    // form.ui and style.xsl are there, but "*.UI" and "*.XML" are compared with case. The message
    // quotes the globs and says so, which tells this result from a folder without documents.
    QTest::newRow("include matching nothing")
            << QStringList { "tree/sub" } << QStringList { "*.XML", "*.UI" } << none
            << QStringList { "tree/sub: no document to check: no file below it matches the "
                             "include globs '*.XML', '*.UI' (globs are case-sensitive)" };
    // The count is 1 although two documents are gone: form.ui is counted, while sub/deeper is left
    // out as a folder and its style.xsl does not add to the number.
    QTest::newRow("every document excluded")
            << QStringList { "tree/sub" } << none << QStringList { "*.ui", "deeper" }
            << QStringList { "tree/sub: note: no document left to check: the exclude globs "
                             "leave out 1 file" };
    // A named folder is tested against the exclude globs as a named file is, and the note takes
    // the place of its listing.
    QTest::newRow("a folder named, excluded")
            << QStringList { "tree/sub/deeper" } << none << QStringList { "deeper" }
            << QStringList { "tree/sub/deeper: note: left out by the exclude glob 'deeper'" };
}

void tst_DocumentFiles::listing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    QFETCH(QStringList, expected);

    DocumentFileFilter filter;
    filter.includeGlobs = includes;
    filter.excludeGlobs = excludes;
    const QVector<DocumentFile> files = listDocumentFiles(arguments, filter);
    // For an entry that can be read, the path to open and the name to show must be the same
    // string. Entries with an error are left out of this check, since their display name need not
    // lead to a file.
    for (const DocumentFile &file : files) {
        if (file.errorString.isEmpty())
            QCOMPARE(file.path, file.displayName);
    }
    QCOMPARE(entryNames(files), expected);
}

void tst_DocumentFiles::extensions_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QStringList>("expected"); // the names below the folder, in order

    // A file's extension matches whatever its case; a name that is all extension is hidden.
    QTest::newRow("default") << defaultDocumentExtensions()
                             << QStringList { "a.XML", "b.Xml", "c.xml.Svg" };
    // Given in any case, an extension is taken in lower case, as toLower() makes it.
    QTest::newRow("given in upper case") << QStringList { "XM" } << QStringList { "d.xm" };
    // Both sides are compared in lower case: U+00DC becomes U+00FC, so the one extension takes e.Ü
    // and f.ü.
    QTest::newRow("beyond ASCII") << QStringList { QStringLiteral("\u00dc") }
                                  << QStringList { QStringLiteral("e.\u00dc"),
                                                   QStringLiteral("f.\u00fc") };
    // The Kelvin sign is "k" in lower case: it takes the ASCII names too.
    QTest::newRow("beyond ASCII, ASCII in lower case")
            << QStringList { QStringLiteral("\u212a") } << QStringList { "g.K", "h.k" };
}

void tst_DocumentFiles::extensions()
{
    QFETCH(QStringList, extensions);
    QFETCH(QStringList, expected);

    const QString folder = m_dir.filePath(QStringLiteral("extensions"));
    QVERIFY(QDir().mkpath(folder));
    // The last four names are in no row's expected list: ".xml" has nothing before its extension,
    // "i.xmlx" and "j.x" have extensions that are longer or shorter than a given one, and "xml"
    // has no dot.
    for (const QString &name :
         { QStringLiteral("a.XML"), QStringLiteral("b.Xml"), QStringLiteral("c.xml.Svg"),
           QStringLiteral("d.xm"), QStringLiteral("e.\u00dc"), QStringLiteral("f.\u00fc"),
           QStringLiteral("g.K"), QStringLiteral("h.k"), QStringLiteral(".xml"),
           QStringLiteral("i.xmlx"), QStringLiteral("j.x"), QStringLiteral("xml") }) {
        // Where the locale cannot encode a name, the round trip gives another string and the file
        // made would have another name. The row is then skipped, as its expected list could not be
        // met.
        if (QFile::decodeName(QFile::encodeName(name)) != name)
            QSKIP("the locale's encoding has no name for every character of the files");
        QVERIFY(touch(folder + QLatin1Char('/') + name));
    }

    DocumentFileFilter filter;
    filter.extensions = extensions;
    QStringList names;
    // The folder is given as an absolute path. Cutting off its length and one more character for
    // the slash leaves the name that the rows expect.
    for (const DocumentFile &file : listDocumentFiles({ folder }, filter))
        names.append(file.displayName.mid(folder.size() + 1));
    QCOMPARE(names, expected);
}

void tst_DocumentFiles::order()
{
    // By the names' UTF-16 code units: "-" and "." before "/", so a file before the folder
    // that begins with its name; U+1F600 (a surrogate pair) before U+E000; upper case before
    // lower; "10" before "2", however long the part before them.
    const QStringList expected {
        QStringLiteral("B.xml"),           QStringLiteral("a-b.xml"),
        QStringLiteral("a.xml"),           QStringLiteral("a/c.xml"),
        QStringLiteral("a/d/e.xml"),       QStringLiteral("ab.xml"),
        QStringLiteral("abcdefgh.xml"),    QStringLiteral("abcdefghij-.xml"),
        QStringLiteral("abcdefghij1.xml"), QStringLiteral("abcdefghij10.xml"),
        QStringLiteral("abcdefghij2.xml"), QStringLiteral("abcdefghijB.xml"),
        QStringLiteral("abcdefghija.xml"), QStringLiteral("\u00e9.xml"),
        QStringLiteral("\U0001f600.xml"),  QStringLiteral("\ue000.xml")
    };
    // The list serves twice, as the files to make and as the order to find them in, so a name
    // added to it must go in its sorted place. U+1F600 begins with the unit 0xD83D, less than
    // 0xE000, although as a code point it is the greater one.
    const QString folder = m_dir.filePath(QStringLiteral("order"));
    for (const QString &name : expected) {
        if (QFile::decodeName(QFile::encodeName(name)) != name)
            QSKIP("the locale's encoding has no name for every character of the files");
        const QString path = folder + QLatin1Char('/') + name;
        // Names such as "a/d/e.xml" need their folders before touch() can make the file. For a
        // name without a slash this makes the "order" folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(touch(path));
    }

    QStringList names;
    for (const DocumentFile &file : listDocumentFiles({ folder }, DocumentFileFilter()))
        names.append(file.displayName.mid(folder.size() + 1));
    QCOMPARE(names, expected);
}

void tst_DocumentFiles::gitIgnores_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("gitIgnores");
    QTest::addColumn<QStringList>("expected");

    const QStringList repo { QStringLiteral("repo") };
    // Each level's .gitignore, a negation, a pattern rooted at its folder, a folder's pattern,
    // info/exclude, the user's global file; a file added all the same is the repository's.
    // libgit2 (1.5 to 1.9 at least) does not let a negation in a deeper .gitignore take back
    // what one above ignores, as git does: sub/x.gen.xml stays ignored until it is added.
    QTest::newRow("what git ignores is left out")
            << repo << true << QStringList { "repo/a.xml",          "repo/build/forced.xml",
                                             "repo/keep.gen.xml",   "repo/sub/deep/d.xml",
                                             "repo/sub/rooted.xml", "repo/vendor/lib/x.gen.xml" };
    // With git's ignores off, every .xml file made below repo is listed, those of the inner
    // repository vendor/lib included.
    QTest::newRow("--no-ignore") << repo << false
                                 << QStringList { "repo/a.xml",
                                                  "repo/build/b.xml",
                                                  "repo/build/forced.xml",
                                                  "repo/global.xml",
                                                  "repo/info.xml",
                                                  "repo/keep.gen.xml",
                                                  "repo/only-ignored/a.old.xml",
                                                  "repo/only-ignored/b.gen.xml",
                                                  "repo/rooted.xml",
                                                  "repo/sub/deep/d.xml",
                                                  "repo/sub/local.xml",
                                                  "repo/sub/rooted.xml",
                                                  "repo/sub/x.gen.xml",
                                                  "repo/vendor/lib/own.xml",
                                                  "repo/vendor/lib/x.gen.xml",
                                                  "repo/x.gen.xml" };
    // Below the work tree's top, the .gitignore files above the folder still say.
    QTest::newRow("a folder inside the work tree")
            << QStringList { "repo/sub/" } << true
            << QStringList { "repo/sub/deep/d.xml", "repo/sub/rooted.xml" };
    // Named, a folder that git ignores is walked whole, as a named file is read.
    QTest::newRow("an ignored folder, named")
            << QStringList { "repo/build" } << true
            << QStringList { "repo/build/b.xml", "repo/build/forced.xml" };
    QTest::newRow("an ignored file, named")
            << QStringList { "repo/x.gen.xml" } << true << QStringList { "repo/x.gen.xml" };
    // a.old.xml and b.gen.xml are ignored by two different patterns of repo/.gitignore and counted
    // together. With nothing left, the folder itself gets a note instead of an empty result.
    QTest::newRow("everything ignored")
            << QStringList { "repo/only-ignored" } << true
            << QStringList { "repo/only-ignored: note: no document left to check: git ignores 2 "
                             "files" };
    // Outside a work tree nothing is ignored, the user's global excludes included; a
    // repository below has its own, as one inside another (vendor/lib above, whose files the
    // outer *.gen.xml does not leave out) has.
    QTest::newRow("outside any repository")
            << QStringList { "plain/" } << true
            << QStringList { "plain/global.xml", "plain/inner/keep.xml" };
    // The walk starts in the outer repository and enters the inner one at lib. There own.xml is
    // ignored by the inner .gitignore, while x.gen.xml stays although the outer "*.gen.xml" would
    // match it.
    QTest::newRow("a repository's own, named")
            << QStringList { "repo/vendor" } << true << QStringList { "repo/vendor/lib/x.gen.xml" };
    // Where .git is a file: a linked work tree takes its own .gitignore and the info/exclude
    // of the repository it shares; a submodule's (a relative gitdir) its own, not the
    // repository's around it.
    QTest::newRow("a linked work tree") << QStringList { "linked" } << true
                                        << QStringList { "linked/a.xml", "linked/kept.xml" };
    // skip.xml is missing because of the .gitignore in mod. outer.xml is listed although
    // super/.gitignore names it, since that file belongs to the repository around this one.
    QTest::newRow("a submodule's work tree")
            << QStringList { "super/mod" } << true
            << QStringList { "super/mod/a.xml", "super/mod/outer.xml" };
}

void tst_DocumentFiles::gitIgnores()
{
    // Without git the fixtures cannot be made. A run with CI set fails so that the gap is noticed
    // there; elsewhere the test is only skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("git is missing (scripts/test.sh installs it)");
        QSKIP("git is missing (scripts/test.sh installs it)");
    }
    QFETCH(QStringList, arguments);
    QFETCH(bool, gitIgnores);
    QFETCH(QStringList, expected);

    const QDir root(m_dir.path());
    // The fixtures are built by the first row and shared by all the later ones, with repo/.git as
    // the sign that they exist. The rows only read them, so a change made for one row would show
    // in the others.
    if (!root.exists(QStringLiteral("repo/.git"))) {
        QVERIFY(makeRepository(QStringLiteral("repo")));
        for (const char *folder : { "repo/build", "repo/sub/deep", "repo/only-ignored" })
            QVERIFY(root.mkpath(QString::fromLatin1(folder)));
        // Traced over the files below: "build/" hides build/b.xml, "*.gen.xml" hides x.gen.xml,
        // and "!keep.gen.xml" brings keep.gen.xml back. "/rooted.xml" hides only the one at the
        // top, so sub/rooted.xml stays. "*.old.xml" hides only-ignored/a.old.xml.
        QVERIFY(writeFile(root.filePath(QStringLiteral("repo/.gitignore")),
                          "build/\n*.gen.xml\n!keep.gen.xml\n/rooted.xml\n*.old.xml\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("repo/sub/.gitignore")),
                          "local.xml\n!x.gen.xml\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("repo/.git/info/exclude")), "info.xml\n"));
        for (const char *file : { "repo/a.xml",
                                  "repo/rooted.xml",
                                  "repo/keep.gen.xml",
                                  "repo/x.gen.xml",
                                  "repo/info.xml",
                                  "repo/global.xml",
                                  "repo/build/b.xml",
                                  "repo/build/forced.xml",
                                  "repo/sub/local.xml",
                                  "repo/sub/x.gen.xml",
                                  "repo/sub/rooted.xml",
                                  "repo/sub/deep/d.xml",
                                  "repo/only-ignored/a.old.xml",
                                  "repo/only-ignored/b.gen.xml",
                                  "plain/global.xml",
                                  "plain/inner/keep.xml",
                                  "plain/inner/skip.xml",
                                  "plain/inner/global.xml",
                                  "repo/vendor/lib/own.xml",
                                  "repo/vendor/lib/x.gen.xml" }) {
            QVERIFY(root.mkpath(QFileInfo(root.filePath(QString::fromLatin1(file))).path()));
            QVERIFY(touch(root.filePath(QString::fromLatin1(file))));
        }
        // Each of these becomes a repository of its own inside a folder that has already been
        // filled, so the walk has to switch rules when it reaches one.
        for (const char *inner : { "plain/inner", "repo/vendor/lib" })
            QVERIFY(makeRepository(QString::fromLatin1(inner)));
        QVERIFY(writeFile(root.filePath(QStringLiteral("plain/inner/.gitignore")), "skip.xml\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("repo/vendor/lib/.gitignore")),
                          "own.xml\n"));
        // The -f is needed because "build/" ignores the file and git would refuse to add it. Being
        // in the index is enough for it to count as tracked, so no commit follows, and the listing
        // keeps forced.xml but not b.xml beside it.
        QVERIFY(git(
                { QStringLiteral("add"), QStringLiteral("-f"), QStringLiteral("build/forced.xml") },
                QStringLiteral("repo")));

        QVERIFY(makeRepository(QStringLiteral("origin")));
        QVERIFY(touch(root.filePath(QStringLiteral("origin/kept.xml"))));
        QVERIFY(git({ QStringLiteral("add"), QStringLiteral("kept.xml") },
                    QStringLiteral("origin")));
        // A work tree can only be added from a commit, so kept.xml is committed first. The name
        // and the address are passed with -c because the redirected HOME holds no git identity.
        QVERIFY(git({ QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                      QStringLiteral("user.email=t@example.org"), QStringLiteral("commit"),
                      QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("kept") },
                    QStringLiteral("origin")));
        QVERIFY(git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"),
                      QStringLiteral("../linked") },
                    QStringLiteral("origin")));
        // Makes sure the case is the intended one: in a linked work tree .git is a file that
        // points to the repository's data, not a folder.
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("linked/.git"))).isFile());
        // The pattern is written to origin but must act in linked, where it hides info.xml. The
        // .gitignore written next lies in linked itself and hides b.skip.xml, which leaves a.xml
        // and the checked-out kept.xml.
        QVERIFY(writeFile(root.filePath(QStringLiteral("origin/.git/info/exclude")), "info.xml\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("linked/.gitignore")), "*.skip.xml\n"));
        for (const char *file : { "linked/a.xml", "linked/b.skip.xml", "linked/info.xml" })
            QVERIFY(touch(root.filePath(QString::fromLatin1(file))));

        QVERIFY(makeRepository(QStringLiteral("super")));
        QVERIFY(root.mkpath(QStringLiteral("super/.git/modules")));
        // Lays out a submodule without needing a commit or a remote: the work tree is super/mod,
        // and its repository data lies in super/.git/modules/mod.
        QVERIFY(git({ QStringLiteral("init"), QStringLiteral("-q"),
                      QStringLiteral("--separate-git-dir"), QStringLiteral(".git/modules/mod"),
                      QStringLiteral("mod") },
                    QStringLiteral("super")));
        // A relative gitdir counts from the folder of the .git file, so from super/mod this leads
        // to super/.git/modules/mod. It replaces the line that git init wrote.
        QVERIFY(writeFile(root.filePath(QStringLiteral("super/mod/.git")),
                          "gitdir: ../.git/modules/mod\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("super/.gitignore")), "outer.xml\n"));
        QVERIFY(writeFile(root.filePath(QStringLiteral("super/mod/.gitignore")), "skip.xml\n"));
        for (const char *file : { "super/mod/a.xml", "super/mod/skip.xml", "super/mod/outer.xml" })
            QVERIFY(touch(root.filePath(QString::fromLatin1(file))));
    }

    DocumentFileFilter filter;
    filter.gitIgnores = gitIgnores;
    QCOMPARE(entryNames(listDocumentFiles(arguments, filter)), expected);
}

void tst_DocumentFiles::unusableRepository_data()
{
    QTest::addColumn<QString>("spoiled"); // a file of the repository, made into ...
    QTest::addColumn<QString>("as"); // "fifo", "link" or "text" (appended)
    QTest::addColumn<QString>("noteHas"); // what the note of git's ignores says

    // A FIFO would block the walk, a link could lead to a device: nothing is ignored instead,
    // also where a folder above had already left its ignored files out.
    QTest::newRow("a FIFO for the .gitignore") << ".gitignore"
                                               << "fifo"
                                               << "/.gitignore is not a regular file";
    QTest::newRow("a link for the .gitignore") << ".gitignore"
                                               << "link"
                                               << "/.gitignore is a symbolic link";
    QTest::newRow("a FIFO for info/exclude") << ".git/info/exclude"
                                             << "fifo"
                                             << "/.git/info/exclude is not a regular file";
    QTest::newRow("a FIFO for a .gitignore below") << "sub/.gitignore"
                                                   << "fifo"
                                                   << "/sub/.gitignore is not a regular file";
    // The text appended is a section header without its closing bracket, so the rest of the
    // configuration stays as git wrote it and only the parse fails.
    QTest::newRow("a configuration that does not parse") << ".git/config"
                                                         << "text"
                                                         << "failed to parse config file";
}

void tst_DocumentFiles::unusableRepository()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("git is missing (scripts/test.sh installs it)");
        QSKIP("git is missing (scripts/test.sh installs it)");
    }
    QFETCH(QString, spoiled);
    QFETCH(QString, as);
    QFETCH(QString, noteHas);

    // Each row spoils a repository of its own, named after the row: "a link for the .gitignore"
    // becomes "unusable-a-link-for-the-.gitignore". The slash in "a FIFO for info/exclude" makes a
    // folder within a folder, which mkpath() also creates.
    const QString name = QStringLiteral("unusable-%1")
                                 .arg(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(makeRepository(name));
    const QDir repo(m_dir.filePath(name));
    QVERIFY(repo.mkpath(QStringLiteral("sub")));
    for (const char *file : { "ignored.xml", "sub/b.xml" })
        QVERIFY(writeFile(repo.filePath(QString::fromLatin1(file)), "<r/>"));
    // The pattern would hide ignored.xml in a working repository, so finding that file in the
    // result shows that the ignores were dropped. The repository is spoiled only after git has
    // finished with it.
    QVERIFY(writeFile(repo.filePath(QStringLiteral(".gitignore")), "ignored.xml\n"));
    const QString path = repo.filePath(spoiled);
    if (as == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("[core\n") > 0);
    } else {
        // Neither mkfifo() nor QFile::link() replaces an existing file. The result is not checked
        // because sub/.gitignore was never written, so there is nothing to remove in that row.
        QFile::remove(path);
        if (as == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The link leads to a regular file with the same pattern as before, so it is refused
            // for being a link and not for what it holds. The target "rules" is relative to the
            // top of the repository, where this row's .gitignore lies.
            QVERIFY(writeFile(repo.filePath(QStringLiteral("rules")), "ignored.xml\n"));
            QVERIFY(QFile::link(QStringLiteral("rules"), path));
        }
    }

    // The walk ends, says why git's ignores are not applied, and takes every document.
    const QVector<DocumentFile> files = listDocumentFiles({ name }, DocumentFileFilter());
    // One note and two documents. The note comes first, under the name of the folder, and
    // ignored.xml is listed even where the spoiled file is found only in sub, after the top
    // folder's rules have been read.
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.at(0).errorKind, FailureKind::Note);
    QCOMPARE(files.at(0).displayName, name);
    QVERIFY2(files.at(0).errorString.startsWith(QLatin1String("git's ignores are not applied: ")),
             qPrintable(files.at(0).errorString));
    QVERIFY2(files.at(0).errorString.contains(noteHas), qPrintable(files.at(0).errorString));
    QCOMPARE(entryNames(files.mid(1)),
             QStringList(
                     { name + QLatin1String("/ignored.xml"), name + QLatin1String("/sub/b.xml") }));
}

void tst_DocumentFiles::unusableLibgit2_data()
{
    QTest::addColumn<QString>("library"); // the folder first on LD_LIBRARY_PATH
    QTest::addColumn<QString>("noteHas");

    // The version is part of the library's file name and of each message, and comes from the
    // build, as do the folders of the fake libraries and the path of the command.
    const QString version = QStringLiteral(LIBGIT2_SOVERSION_NAME);
    QTest::newRow("a libgit2 without a function")
            << QStringLiteral(FAKE_LIBGIT2_DIR)
            << QStringLiteral("libgit2 %1 has no git_libgit2_shutdown").arg(version);
    QTest::newRow("a libgit2 that does not start")
            << QStringLiteral(FAKE_LIBGIT2_START_DIR)
            << QStringLiteral("libgit2 %1 does not start").arg(version);
    // Expects the same words as for a library that never starts, although this one starts the
    // first time.
    QTest::newRow("a libgit2 that starts once only")
            << QStringLiteral(FAKE_LIBGIT2_ONCE_DIR)
            << QStringLiteral("libgit2 %1 does not start").arg(version);
    // Only the path is fixed here. The folder and the file in it are made by unusableLibgit2(),
    // which runs after this function. The loader's own reason follows the colon and is not
    // compared.
    QTest::newRow("a libgit2 that is no library")
            << m_dir.filePath(QStringLiteral("nolibrary"))
            << QStringLiteral("libgit2 %1 cannot be loaded: ").arg(version);
}

// The command run with a libgit2 it cannot use: the walk says why git's ignores are not
// applied, and checks what they would have left out.
void tst_DocumentFiles::unusableLibgit2()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("git is missing (scripts/test.sh installs it)");
        QSKIP("git is missing (scripts/test.sh installs it)");
    }
    QFETCH(QString, library);
    QFETCH(QString, noteHas);

    const QDir root(m_dir.path());
    // The first row makes the broken library and the repository, and the later rows find them by
    // the "nolibrary" folder. The text repeated eight times is 160 bytes, longer than a 64-byte
    // ELF header, so the loader has a full header to reject.
    if (!root.exists(QStringLiteral("nolibrary"))) {
        QVERIFY(root.mkpath(QStringLiteral("nolibrary")));
        QVERIFY(writeFile(root.filePath(QStringLiteral("nolibrary/libgit2.so.")
                                        + QStringLiteral(LIBGIT2_SOVERSION_NAME)),
                          QByteArray("not a shared object\n").repeated(8)));
        QVERIFY(makeRepository(QStringLiteral("unloaded")));
        QVERIFY(writeFile(root.filePath(QStringLiteral("unloaded/.gitignore")), "ignored.xml\n"));
        // The attribute value holds a line break, which gives --check something to report. The
        // file is also ignored by git, so a report about it can only appear when the ignores were
        // not applied.
        QVERIFY(writeFile(root.filePath(QStringLiteral("unloaded/ignored.xml")),
                          "<r a=\"x\ny\"/>\n"));
    }

    // The dynamic loader takes LD_LIBRARY_PATH when a process starts, so the library can only be
    // exchanged for a child process. The setting does not reach the libgit2 used by the other
    // tests in this one.
    CommandSetup setup(m_dir.path());
    setup.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), library);
    const CommandRun run =
            runCommand(QStringLiteral(COMMAND_PATH),
                       { QStringLiteral("--check"), QStringLiteral("unloaded") }, setup);
    const QString err = QString::fromUtf8(run.err);
    const QString out = QString::fromUtf8(run.out);
    // The note is expected on the error stream and the finding on the standard output. Status 1
    // goes with the finding in ignored.xml, so the unusable library does not end the run early.
    QVERIFY2(err.contains(QLatin1String("unloaded: note: git's ignores are not applied: ")
                          + noteHas),
             qPrintable(err));
    QVERIFY2(out.contains(QLatin1String("unloaded/ignored.xml:1:")), qPrintable(out));
    QCOMPARE(run.status, 1);
}

void tst_DocumentFiles::unreadableFolder()
{
    // Permissions do not hold root back, so the closed folder would be read and the expected error
    // would not come.
    if (geteuid() == 0)
        QSKIP("root reads every folder");
    const QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("locked/a/closed")));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/a/closed/x.xml"))));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/a/open.xml"))));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/b.xml"))));
    const QString closed = root.filePath(QStringLiteral("locked/a/closed"));
    // Taking away every permission has to wait until x.xml has been made inside, as nothing can be
    // created there afterwards.
    QVERIFY(QFile::setPermissions(closed, {}));
    // The guard stands before the checks because a failing QCOMPARE returns from the function at
    // once. Without the permissions given back, QTemporaryDir could not empty this folder.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // The folder is named in its place among the others, and the rest is still listed.
    const QVector<DocumentFile> files =
            listDocumentFiles({ QStringLiteral("locked") }, DocumentFileFilter());
    // The closed folder takes one entry and x.xml inside it none. "a/closed/" sorts before
    // "a/open.xml", and the slash at its end marks it as a folder.
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.at(0).displayName, QStringLiteral("locked/a/closed/"));
    QCOMPARE(files.at(0).errorString, QStringLiteral("Permission denied"));
    QCOMPARE(files.at(1).displayName, QStringLiteral("locked/a/open.xml"));
    QCOMPARE(files.at(2).displayName, QStringLiteral("locked/b.xml"));
    QVERIFY(files.at(2).errorString.isEmpty());

    // Named directly, the closed folder gives only its error, under the name as it was typed and
    // without a slash added.
    const QVector<DocumentFile> rootOnly = listDocumentFiles({ closed }, DocumentFileFilter());
    QCOMPARE(rootOnly.size(), 1);
    QCOMPARE(rootOnly.at(0).displayName, closed);
    QCOMPARE(rootOnly.at(0).errorString, QStringLiteral("Permission denied"));
}

void tst_DocumentFiles::unfaithfulName()
{
    const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("names")));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    // The byte 0xFF occurs in no valid UTF-8, so decoding replaces it and encoding the result
    // gives other bytes. In a single-byte locale it may survive the round trip, and the test is
    // skipped.
    const QByteArray bad = folder + "/bad\xff.xml";
    if (QFile::encodeName(QFile::decodeName(bad)) == bad)
        QSKIP("the locale's encoding takes every byte: every name is faithful");
    // QFile takes a QString and could not produce these bytes, so the file is made through the C
    // library with the raw name.
    FILE *file = fopen(bad.constData(), "w");
    QVERIFY(file);
    fclose(file);
    // QTemporaryDir, which removes by decoded names, cannot remove it.
    const auto remove = qScopeGuard([&] { ::unlink(bad.constData()); });
    QVERIFY(touch(QFile::decodeName(folder) + QStringLiteral("/good.xml")));
    // This name goes beyond ASCII as well but has no document extension, so it must add no entry:
    // the size below stays 2.
    QVERIFY(touch(QFile::decodeName(folder) + QStringLiteral("/other\u00e9.txt")));

    // Such a name would open another file: it is named, escaped, with why, and not opened.
    const QVector<DocumentFile> files =
            listDocumentFiles({ QStringLiteral("names") }, DocumentFileFilter());
    QCOMPARE(files.size(), 2);
    // The expected name holds a backslash, an "x" and two hex digits as four plain characters in
    // place of the byte, so it can be printed in any locale.
    QCOMPARE(files.at(0).displayName, QStringLiteral("names/bad\\xff.xml"));
    QVERIFY(files.at(0).errorString.contains(QLatin1String("not valid in the locale")));
    QCOMPARE(files.at(1).displayName, QStringLiteral("names/good.xml"));
    QVERIFY(files.at(1).errorString.isEmpty());
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DocumentFiles)
#include "tst_documentfiles.moc"
