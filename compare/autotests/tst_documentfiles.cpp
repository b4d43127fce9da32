#include "cli/documentfiles.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace XmlLineBreaks;

// Which documents a folder on the command line stands for, in which order, and what is said
// of what cannot be read.
class tst_DocumentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listing_data();
    void listing();
    void unreadableFolder();
    void unfaithfulName();

private:
    QTemporaryDir m_dir;
};

namespace {

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

void tst_DocumentFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir root(m_dir.path());
    for (const char *folder : { "tree/sub/deeper", "tree/.git", "tree/build", "tree/empty" })
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    for (const char *file :
         { "tree/b.xml", "tree/a.SVG", "tree/notes.txt", "tree/README", "tree/.hidden.xml",
           "tree/sub/form.ui", "tree/sub/deeper/style.xsl", "tree/sub/deeper/data.json",
           "tree/.git/config.xml", "tree/build/generated.xml", "tree/a.xml.in", "plain.txt" })
        QVERIFY(touch(root.filePath(QString::fromLatin1(file))));
    // No link is followed, to a file or to a folder (the walk's own among them), nor listed.
    QVERIFY(QFile::link(QStringLiteral("b.xml"), root.filePath(QStringLiteral("tree/link.xml"))));
    QVERIFY(QFile::link(QStringLiteral("sub"), root.filePath(QStringLiteral("tree/sublink"))));
    QVERIFY(QFile::link(QStringLiteral("."), root.filePath(QStringLiteral("tree/loop"))));
    QVERIFY(QFile::link(QStringLiteral("gone.xml"),
                        root.filePath(QStringLiteral("tree/gone.xml"))));
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_DocumentFiles::listing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<QStringList>("expected"); // display names, in order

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
    QTest::newRow("dot") << QStringList { "." } << QStringList { "*.ui" } << none
                         << QStringList { "./tree/sub/form.ui" };
    QTest::newRow("hidden folder named") << QStringList { "tree/.git" } << none << none
                                         << QStringList { "tree/.git/config.xml" };
    QTest::newRow("include instead of the extensions")
            << tree << QStringList { "*.in", "*.json" } << none
            << QStringList { "tree/a.xml.in", "tree/sub/deeper/data.json" };
    QTest::newRow("include by path")
            << tree << QStringList { "sub/*" } << none << QStringList { "tree/sub/form.ui" };
    QTest::newRow("exclude a folder by name")
            << tree << none << QStringList { "build", "deeper", "*link*", "gone.*" }
            << QStringList { "tree/.hidden.xml", "tree/a.SVG", "tree/b.xml", "tree/sub/form.ui" };
    QTest::newRow("exclude by path")
            << tree << none << QStringList { "sub/deeper/*.xsl", "*/*.xml" }
            << QStringList { "tree/.hidden.xml", "tree/a.SVG", "tree/b.xml", "tree/sub/form.ui" };
    QTest::newRow("exclude is case-sensitive")
            << tree << QStringList { "*.svg", "*.SVG" } << QStringList { "*.svg" }
            << QStringList { "tree/a.SVG" };
    // Named files are taken as they are, in the order given, folders expanded in place.
    QTest::newRow("files and folders")
            << QStringList { "plain.txt", "tree/sub", "-", "missing.xml" } << none
            << QStringList { "*.txt" }
            << QStringList { "plain.txt", "tree/sub/deeper/style.xsl", "tree/sub/form.ui", "-",
                             "missing.xml" };
    QTest::newRow("empty folder") << QStringList { "tree/empty" } << none << none << none;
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
    QStringList names;
    for (const DocumentFile &file : listDocumentFiles(arguments, filter)) {
        QCOMPARE(file.errorString, QString());
        QCOMPARE(file.path, file.displayName);
        names.append(file.displayName);
    }
    QCOMPARE(names, expected);
}

void tst_DocumentFiles::unreadableFolder()
{
    if (geteuid() == 0)
        QSKIP("root reads every folder");
    const QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("locked/a/closed")));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/a/closed/x.xml"))));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/a/open.xml"))));
    QVERIFY(touch(root.filePath(QStringLiteral("locked/b.xml"))));
    const QString closed = root.filePath(QStringLiteral("locked/a/closed"));
    QVERIFY(QFile::setPermissions(closed, {}));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // The folder is named in its place among the others, and the rest is still listed.
    const QVector<DocumentFile> files =
            listDocumentFiles({ QStringLiteral("locked") }, DocumentFileFilter());
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.at(0).displayName, QStringLiteral("locked/a/closed/"));
    QCOMPARE(files.at(0).errorString, QStringLiteral("Permission denied"));
    QCOMPARE(files.at(1).displayName, QStringLiteral("locked/a/open.xml"));
    QCOMPARE(files.at(2).displayName, QStringLiteral("locked/b.xml"));
    QVERIFY(files.at(2).errorString.isEmpty());

    const QVector<DocumentFile> rootOnly = listDocumentFiles({ closed }, DocumentFileFilter());
    QCOMPARE(rootOnly.size(), 1);
    QCOMPARE(rootOnly.at(0).displayName, closed);
    QCOMPARE(rootOnly.at(0).errorString, QStringLiteral("Permission denied"));
}

void tst_DocumentFiles::unfaithfulName()
{
    const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("names")));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray bad = folder + "/bad\xff.xml";
    if (QFile::encodeName(QFile::decodeName(bad)) == bad)
        QSKIP("the locale's encoding takes every byte: every name is faithful");
    FILE *file = fopen(bad.constData(), "w");
    QVERIFY(file);
    fclose(file);
    // QTemporaryDir, which removes by decoded names, cannot remove it.
    const auto remove = qScopeGuard([&] { ::unlink(bad.constData()); });
    QVERIFY(touch(QFile::decodeName(folder) + QStringLiteral("/good.xml")));
    QVERIFY(touch(QFile::decodeName(folder) + QStringLiteral("/other\u00e9.txt")));

    // Such a name would open another file: it is named, escaped, with why, and not opened.
    const QVector<DocumentFile> files =
            listDocumentFiles({ QStringLiteral("names") }, DocumentFileFilter());
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).displayName, QStringLiteral("names/bad\\xff.xml"));
    QVERIFY(files.at(0).errorString.contains(QLatin1String("not valid in the locale")));
    QCOMPARE(files.at(1).displayName, QStringLiteral("names/good.xml"));
    QVERIFY(files.at(1).errorString.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DocumentFiles)
#include "tst_documentfiles.moc"
