#include "conformancesuite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace ConformanceSuite {

QString folder()
{
    return qEnvironmentVariable("XMLCONF_DIR", QStringLiteral(XMLCONF_DIR));
}

QString missing()
{
    const QString path = folder();
    if (QFileInfo(path).isDir())
        return QString();
    return QStringLiteral("no XML conformance suite at %1 (set XMLCONF_DIR)").arg(path);
}

void addRows()
{
    QTest::addColumn<QString>("path");

    const QString path = folder();
    QStringList paths;
    QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    paths.sort();
    QVERIFY2(!paths.isEmpty(), qPrintable(QStringLiteral("no files in ") + path));
    const QDir root(path);
    for (const QString &file : qAsConst(paths))
        QTest::newRow(qPrintable(root.relativeFilePath(file))) << file;
}

} // namespace ConformanceSuite
