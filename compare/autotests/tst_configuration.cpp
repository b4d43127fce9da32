/*
 * Runs data-driven Qt tests on how configuration files are found, read and refused. In the first
 * test a temporary folder is filled from a row's tree, a finder picks the configuration for a
 * document path, and that configuration is merged with command line choices into settings whose
 * findings are compared as text. The other two tests put a bad file, or something other than a
 * regular file, under the configuration file's name and compare the failure's text and exit
 * status. The configuration has to be on disk before the finder is asked, and the tests share no
 * state: each row gets its own folder and finder.
 */
#include "cli/configuration.h"
#include "lint/breakfinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace XmlLineBreaks;

// Configuration files found up the tree, their sections and the command line over them, against
// the findings of a document; and every form of error, with its file, line and key.
class tst_Configuration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot named with the suffix _data first, then runs the slot of the same name
    // once for each row added there, so the two names of a pair must stay in step.
    void findings_data();
    void findings();
    void errors_data();
    void errors();
    void entries_data();
    void entries();
};

namespace {

// Files of a tree: "PATH=CONTENT", PATH below the folder.
using Tree = QStringList;

// Splits an entry at its first '=', so the content may hold more of them but the path may not:
// "a/x.ini=ignore = XLB004" gives the path a/x.ini and the content "ignore = XLB004". Missing
// folders are made on the way, and the first failure stops the writing with false.
bool writeTree(const QString &root, const Tree &tree)
{
    for (const QString &entry : tree) {
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString path = root + QLatin1Char('/') + entry.left(equals);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QFile file(path);
        // The bytes written are compared with a count of UTF-16 units, so contents must be ASCII;
        // a character that takes two bytes in UTF-8 would make the counts differ and the function
        // return false. The file is closed when it goes out of scope at the end of the pass,
        // before anything reads it.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(entry.mid(equals + 1).toUtf8()) != entry.size() - equals - 1)
            return false;
    }
    return true;
}

// "LINE:COLUMN CODE ATTRIBUTE" of each finding.
QStringList findingsOf(const QByteArray &document, const LintSettings &settings)
{
    // Only the rules go through the options; the choice of elements and attributes is passed on
    // its own as the selection.
    BreakFinderOptions options;
    options.rules = settings.rules;
    QStringList found;
    // The callback appends in the order the findings are reported, and the lists are later
    // compared in order, so the expected rows must follow the document from front to back.
    findLiteralBreaks(document, settings.selection, options, [&](const Diagnostic &diagnostic) {
        found.append(QStringLiteral("%1:%2 %3 %4")
                             .arg(diagnostic.lineNumber)
                             .arg(diagnostic.columnNumber)
                             .arg(diagnostic.code(), diagnostic.attributeName));
    });
    return found;
}

} // namespace

// The document "<e a=\"\t\" d=\"\n\" t=\"\t\n\"/>" is checked as doc (below the temporary
// folder) with the tree's configuration files and the command line's choices.
void tst_Configuration::findings_data()
{
    // Rows hold only the configuration files; the test itself adds the document to the tree, so an
    // empty tree still leaves a document to check.
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("select"); // the command line's --select
    QTest::addColumn<QStringList>("ignoredAttributes"); // its --ignore-attribute
    QTest::addColumn<QStringList>("expected");

    // Stands for an option not given on the command line.
    const QStringList none;
    const QStringList everything { "1:7 XLB004 a", "1:13 XLB001 d", "2:6 XLB004 t",
                                   "2:7 XLB001 t" };
    QTest::newRow("no file: what --check checks")
            << Tree() << "a/doc.xml" << none << none << everything;
    QTest::newRow("in the document's folder")
            << Tree { "a/.xmllinebreaks.ini=ignore = XLB004\n" } << "a/doc.xml" << none << none
            << QStringList { "1:13 XLB001 d", "2:7 XLB001 t" };
    QTest::newRow("up the tree") << Tree { ".xmllinebreaks.ini=ignore-attributes = d, t\n" }
                                 << "a/b/doc.xml" << none << none << QStringList { "1:7 XLB004 a" };
    // If the two files were merged, the outer one would ignore d and t while the inner one selects
    // line feeds alone, and nothing would be left. The two expected findings show that the outer
    // file has no effect.
    QTest::newRow("the nearest wins, alone")
            << Tree { ".xmllinebreaks.ini=ignore-attributes = d, t\n",
                      "a/.xmllinebreaks.ini=select = literal-line-feed\n" }
            << "a/doc.xml" << none << none << QStringList { "1:13 XLB001 d", "2:7 XLB001 t" };
    // The file lies in b and the document in a, so it is not on the way up from the document and
    // all four findings stay.
    QTest::newRow("in a folder beside it, none")
            << Tree { "b/.xmllinebreaks.ini=ignore = XLB004\n" } << "a/doc.xml" << none << none
            << everything;
    QTest::newRow("attributes named")
            << Tree { ".xmllinebreaks.ini=attributes = t\n" } << "doc.xml" << none << none
            << QStringList { "2:6 XLB004 t", "2:7 XLB001 t" };
    QTest::newRow("elements named, not this one")
            << Tree { ".xmllinebreaks.ini=elements = other\n" } << "doc.xml" << none << none
            << QStringList();
    QTest::newRow("elements ignored") << Tree { ".xmllinebreaks.ini=ignore-elements = e\n" }
                                      << "doc.xml" << none << none << QStringList();
    // Both keys of the section apply together: ignoring d removes 1:13, ignoring XLB004 removes
    // the tabs at 1:7 and 2:6, and 2:7 is left.
    QTest::newRow("a section for the path")
            << Tree { ".xmllinebreaks.ini=[path:icons/*.svg]\nignore-attributes = d\nignore = "
                      "XLB004\n" }
            << "icons/doc.svg" << none << none << QStringList { "2:7 XLB001 t" };
    QTest::newRow("a section for another path")
            << Tree { ".xmllinebreaks.ini=[path:icons/*.svg]\nignore = XLB004\n" }
            << "other/doc.svg" << none << none << everything;
    QTest::newRow("a section by name, at any depth")
            << Tree { ".xmllinebreaks.ini=[path:*.ui]\nignore = XLB001\n" } << "a/b/doc.ui" << none
            << none << QStringList { "1:7 XLB004 a", "2:6 XLB004 t" };
    // The command line's selection replaces the file's select and its ignore as well: were the
    // file's ignore of XLB004 still in force, the selected rule would find nothing.
    QTest::newRow("the command line's select over the file's rules")
            << Tree { ".xmllinebreaks.ini=select = XLB001\nignore = XLB004\n" } << "doc.xml"
            << QStringList { "XLB004" } << none << QStringList { "1:7 XLB004 a", "2:6 XLB004 t" };
    // Each family of codes takes its own: a selection of the port report's causes leaves the
    // check's rules as the file chose them, and the file's selection of causes the defaults.
    QTest::newRow("the command line's select of a cause keeps the file's rules")
            << Tree { ".xmllinebreaks.ini=ignore = XLB004\n" } << "doc.xml"
            << QStringList { "XLP001" } << none << QStringList { "1:13 XLB001 d", "2:7 XLB001 t" };
    QTest::newRow("the file's select of a cause keeps the default rules")
            << Tree { ".xmllinebreaks.ini=select = XLP002\n" } << "doc.xml" << none << none
            << everything;
    // Ignored attributes are joined, not replaced: the file takes away a, the command line d, and
    // both findings of t remain.
    QTest::newRow("the command line's ignores add to the file's")
            << Tree { ".xmllinebreaks.ini=ignore-attributes = a\n" } << "doc.xml" << none
            << QStringList { "d" } << QStringList { "2:6 XLB004 t", "2:7 XLB001 t" };
    QTest::newRow("a value in the General section is the top's")
            << Tree { ".xmllinebreaks.ini=[General]\nignore = XLB001\n" } << "doc.xml" << none
            << none << QStringList { "1:7 XLB004 a", "2:6 XLB004 t" };
}

// Takes the row's document from the tree on disk to the list of findings. The check itself runs on
// the bytes in memory, while the path decides which configuration and which sections apply.
void tst_Configuration::findings()
{
    QFETCH(Tree, tree);
    QFETCH(QString, document);
    QFETCH(QStringList, select);
    QFETCH(QStringList, ignoredAttributes);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray text("<e a=\"\t\" d=\"\n\" t=\"\t\n\"/>");
    // The document joins the row's local copy of the tree as one more entry. Its own '=' signs do
    // no harm, since the entry is split at the first one.
    QVERIFY(writeTree(dir.path(), tree << document + QLatin1Char('=') + QString::fromUtf8(text)));

    LintChoices commandLine;
    // Without a --select the choice is left unset, so that the file's rules, or the defaults,
    // stand. Setting it to an empty set instead could read as a choice of no rules.
    if (!select.isEmpty())
        commandLine.selected = namedRules(select).rules;
    commandLine.ignoredAttributes = ignoredAttributes;
    ConfigurationFinder finder;
    std::optional<Failure> failure;
    const QString path = dir.filePath(document);
    const Configuration *configuration = finder.forDocument(path, failure);
    // The message can be evaluated even when the check passes, so the failure is dereferenced only
    // if there is one.
    QVERIFY2(!failure, qPrintable(failure ? failureText(*failure) : QString()));
    QCOMPARE(findingsOf(text, lintSettingsFor(configuration, commandLine, path)), expected);
}

void tst_Configuration::errors_data()
{
    QTest::addColumn<QByteArray>("file");
    // failureText(), the file's path written as FILE.
    QTest::addColumn<QString>("expected");

    QTest::newRow("unknown key") << QByteArray("ignore = XLB004\nelemnts = a\n")
                                 << "FILE:2: error: unknown key 'elemnts' (elements, attributes, "
                                    "ignore-elements, ignore-attributes, include, exclude, select, "
                                    "ignore)\n";
    QTest::newRow("unknown key of a section")
            << QByteArray("\n[path:*.svg]\nselect = XLB001\n")
            << "FILE:3: error: unknown key 'select' in section [path:*.svg] (ignore, "
               "ignore-elements, ignore-attributes)\n";
    QTest::newRow("unknown section") << QByteArray("[paths:*.svg]\nignore = XLB004\n")
                                     << "FILE:2: error: unknown section [paths:*.svg] (a section "
                                        "is [path:GLOB])\n";
    QTest::newRow("unknown rule") << QByteArray("select = XLB001, XLB040\n")
                                  << "FILE:1: error: key 'select': unknown rule 'XLB040' (XLB001, "
                                     "XLB002, XLB003, XLB004, "
                                     "XLB005, XLB006, XLB900, XLP001, XLP002, XLP003, XLP004, "
                                     "XLP900)\n";
    QTest::newRow("unknown rule of a section")
            << QByteArray("[path:a/*]\nignore = tabs\n")
            << "FILE:2: error: key 'ignore': unknown rule 'tabs' (XLB001, XLB002, XLB003, XLB004, "
               "XLB005, XLB006, XLB900, XLP001, XLP002, XLP003, XLP004, XLP900)\n";
    QTest::newRow("the parse error ignored")
            << QByteArray("ignore = XLB900\n")
            << "FILE:1: error: key 'ignore': XLB900 cannot be ignored: a document that does not "
               "parse is not checked\n";
    QTest::newRow("an empty name")
            << QByteArray("elements = a,,b\n") << "FILE:1: error: key 'elements': an empty name\n";
    // A key with nothing after its '=' is taken as holding one empty name, not as an empty list,
    // and the two blank lines before it count.
    QTest::newRow("an empty value")
            << QByteArray("\n\nexclude =\n") << "FILE:3: error: key 'exclude': an empty name\n";
    QTest::newRow("the first error in the file")
            << QByteArray("zzz = 1\naaa = 2\n")
            << "FILE:1: error: unknown key 'zzz' (elements, attributes, ignore-elements, "
               "ignore-attributes, include, exclude, select, ignore)\n";
    QTest::newRow("a key twice")
            << QByteArray("ignore = XLB004\n# ignore = XLB001\nexclude = a\nignore = XLB001\n")
            << "FILE:4: error: key 'ignore' given twice, first on line 1 (QSettings would keep "
               "one of them)\n";
    QTest::newRow("a key twice, the top again as [General]")
            << QByteArray("ignore = XLB004\n[General]\nignore=XLB001\n")
            << "FILE:3: error: key 'ignore' given twice, first on line 1 (QSettings would keep "
               "one of them)\n";
    QTest::newRow("a key twice in a section opened twice")
            << QByteArray("[path:*.svg]\nignore = XLB004\n[path:*.ui]\nignore = XLB004\n"
                          "[path:*.svg]\nignore = XLB001\n")
            << "FILE:6: error: key 'ignore' in section [path:*.svg] given twice, first on line 2 "
               "(QSettings would keep one of them)\n";
    // This failure concerns the file as a whole, so its text carries the program's name and no
    // line number.
    QTest::newRow("not INI") << QByteArray("[path:*.svg\nignore = XLB004\n")
                             << "xmllinebreaks-compare: FILE: not an INI file that QSettings "
                                "reads (a section's name without its ']'?)\n";
}

// Expects the same text and exit status from both ways of reaching the file, with a new finder for
// each.
void tst_Configuration::errors()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QLatin1String(configurationFileName));
    QVERIFY(writeTree(
            dir.path(),
            { QLatin1String(configurationFileName) + QLatin1Char('=') + QString::fromUtf8(file) }));
    // Found from a document's folder, then named as with --config: the same failure each time
    // the file is read (QSettings reports a format error of a path only the first time).
    for (const ConfigurationFinder::Source source :
         { ConfigurationFinder::Source::Discovered, ConfigurationFinder::Source::Named }) {
        ConfigurationFinder finder(source, path);
        std::optional<Failure> failure;
        // doc.xml is not created: its path is enough to tell where the search begins.
        QVERIFY(!finder.forDocument(dir.filePath(QStringLiteral("doc.xml")), failure));
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus(), 2);
        QString text = failureText(*failure);
        // The temporary folder has another name on each run, so the path is replaced before the
        // texts are compared.
        text.replace(failure->fileName, QStringLiteral("FILE"));
        QCOMPARE(text, expected);
    }
}

void tst_Configuration::entries_data()
{
    QTest::addColumn<QString>("entry"); // what stands as .xmllinebreaks.ini
    QTest::addColumn<bool>("named"); // named as with --config, else found from doc.xml
    // failureText(), the folder written as DIR; empty where the file is read.
    QTest::addColumn<QString>("expected");

    // Shared by two rows, since a FIFO is refused with the same words whether it is found or
    // named.
    const QString fifo = QStringLiteral("xmllinebreaks-compare: DIR/.xmllinebreaks.ini: is a FIFO, "
                                        "not a regular file: not read\n");
    QTest::newRow("a FIFO found") << "fifo" << false << fifo;
    QTest::newRow("a FIFO named") << "fifo" << true << fifo;
    QTest::newRow("a link found")
            << "link" << false
            << "xmllinebreaks-compare: DIR/.xmllinebreaks.ini: is a symbolic link, not a regular "
               "file: not read (--config takes the file it links to)\n";
    // The empty text marks the one row where the file is to be read.
    QTest::newRow("a link named") << "link" << true << QString();
    QTest::newRow("a folder found")
            << "folder" << false
            << "xmllinebreaks-compare: DIR/.xmllinebreaks.ini: is a folder, not a regular file: "
               "not read\n";
    QTest::newRow("a link to nothing named")
            << "dangling" << true
            << "xmllinebreaks-compare: DIR/.xmllinebreaks.ini: a link to no file\n";
}

// What stands under the configuration file's name is read only where it is a regular file: a
// FIFO is never opened to wait on, a link found is not followed (one named is), and either
// stops the command as a file that cannot be read does.
void tst_Configuration::entries()
{
    QFETCH(QString, entry);
    QFETCH(bool, named);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QLatin1String(configurationFileName));
    // Written for all rows, though only the link leads to it. Its rule is what later shows that
    // the linked file was read.
    QVERIFY(writeTree(dir.path(), { QStringLiteral("real.ini=ignore = XLB004\n") }));
    // Link targets are relative and resolve from the folder that holds the link, so real.ini is
    // the file just written and missing.ini does not exist. An entry that matches none of the
    // three names becomes a folder. Opening the FIFO for reading would block, as nothing here
    // writes to it.
    if (entry == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (entry == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("real.ini"), path));
    else if (entry == QLatin1String("dangling"))
        QVERIFY(QFile::link(QStringLiteral("missing.ini"), path));
    else
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(configurationFileName)));
    ConfigurationFinder finder(named ? ConfigurationFinder::Source::Named
                                     : ConfigurationFinder::Source::Discovered,
                               path);
    std::optional<Failure> failure;
    const Configuration *configuration =
            finder.forDocument(dir.filePath(QStringLiteral("doc.xml")), failure);
    if (expected.isEmpty()) {
        QVERIFY2(!failure, qPrintable(failure ? failureText(*failure) : QString()));
        QVERIFY(configuration);
        // XLB004 in real.ini must arrive as this rule, which proves that the content came through
        // the link and not just that no failure was set.
        QVERIFY(configuration->choices.ignored.contains(Rule::LiteralTab));
        return;
    }
    // A refusal gives both signs, no configuration and a failure; a null result without a failure
    // would mean that no file was found.
    QVERIFY(!configuration);
    QVERIFY(failure);
    QCOMPARE(failure->exitStatus(), 2);
    QCOMPARE(failureText(*failure).replace(dir.path(), QStringLiteral("DIR")), expected);
}

// The test needs no windows, so it runs with a core application. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Configuration)
#include "tst_configuration.moc"
