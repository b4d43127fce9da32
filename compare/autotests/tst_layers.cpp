#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The layers of the code, as its includes draw them: each folder includes its own headers and
// those of the layers below it, never one above it nor a sibling on its own level. The table
// is the one of docs/development.md ("Layers"); a new folder is a row here.

namespace {

struct Layer
{
    const char *folder; // from the project root
    int level; // 0 is the bottom
};

const Layer layers[] = {
    { "src", 0 }, // the four readings, shared with the program
    { "compare/text", 1 }, // code units, encodings, line ends
    { "compare/core", 1 }, // the command's name, its failures
    { "compare/lint", 2 }, // the check and the fix
    { "compare/comparison", 2 }, // the five readings collected
    { "compare/output", 3 }, // the comparison written out
    { "compare/cli", 4 }, // options, input files, the terminal
    { "compare/lsp", 5 }, // the language server
    { "compare/port", 5 }, // the port report
    { "compare", 6 }, // the command's main.cpp, which ties them
};

// The layer a file of the project belongs to: the row of its own folder, or null.
const Layer *layerOf(const QString &relativePath)
{
    const QString folder = QFileInfo(relativePath).path();
    for (const Layer &layer : layers) {
        if (folder == QLatin1String(layer.folder))
            return &layer;
    }
    return nullptr;
}

// An include's folder is its path's from the roots the build gives: the project root for the
// readings ("src/..."), compare/ for the command's layers ("lint/...").
QString includedPath(const QString &include)
{
    return include.startsWith(QLatin1String("src/")) ? include
                                                     : QLatin1String("compare/") + include;
}

QString sourceDir()
{
    return QStringLiteral(SOURCE_DIR);
}

// Every source file of a layer, from the project root.
QStringList layerFiles()
{
    QStringList files;
    const QDir root(sourceDir());
    for (const Layer &layer : layers) {
        const QDir folder(root.filePath(QLatin1String(layer.folder)));
        const QStringList names = folder.entryList({ QStringLiteral("*.h"), QStringLiteral("*.cpp") },
                                                   QDir::Files, QDir::Name);
        for (const QString &name : names)
            files.append(QLatin1String(layer.folder) + QLatin1Char('/') + name);
    }
    return files;
}

QStringList quotedIncludes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList includes;
    QRegularExpressionMatchIterator it = include.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext())
        includes.append(it.next().captured(1));
    return includes;
}

} // namespace

class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    void includes_data();
    void includes();
    void everyFolderHasALayer();
};

void tst_Layers::includes_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = layerFiles();
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

// Each include names its folder, and that folder is the file's own or one of a lower layer.
void tst_Layers::includes()
{
    QFETCH(QString, file);
    const Layer *own = layerOf(file);
    QVERIFY(own);
    const QDir root(sourceDir());
    for (const QString &include : quotedIncludes(root.filePath(file))) {
        if (include.endsWith(QLatin1String(".moc")))
            continue;
        const QString target = includedPath(include);
        QVERIFY2(include.contains(QLatin1Char('/')) && QFileInfo::exists(root.filePath(target)),
                 qPrintable(QStringLiteral("%1 includes \"%2\", which names no folder of the "
                                           "project")
                                    .arg(file, include)));
        const Layer *included = layerOf(target);
        QVERIFY2(included,
                 qPrintable(QStringLiteral("%1 includes %2, which is in no layer").arg(file, target)));
        QVERIFY2(included == own || included->level < own->level,
                 qPrintable(QStringLiteral("%1 (%2, level %3) includes %4 (%5, level %6): "
                                           "a layer includes only its own and lower ones")
                                    .arg(file, QLatin1String(own->folder))
                                    .arg(own->level)
                                    .arg(include, QLatin1String(included->folder))
                                    .arg(included->level)));
    }
}

// A new folder of the command's code is a new row of the table, placed on purpose.
void tst_Layers::everyFolderHasALayer()
{
    const QDir compare(sourceDir() + QLatin1String("/compare"));
    const QStringList tests = { QStringLiteral("autotests"), QStringLiteral("bench") };
    for (const QString &folder : compare.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tests.contains(folder))
            continue;
        QVERIFY2(layerOf(QLatin1String("compare/") + folder + QLatin1String("/x.h")),
                 qPrintable(QStringLiteral("compare/%1 is in no layer").arg(folder)));
    }
}

QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"
