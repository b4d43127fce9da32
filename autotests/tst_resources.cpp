#include <QtTest>

#include <QDirIterator>
#include <QFile>

// The program's compiled-in resource collection: main.qml, and nothing else, at the root.
class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void mainQmlAtTheRoot();
};

void tst_Resources::mainQmlAtTheRoot()
{
    QStringList entries;
    QDirIterator it(QStringLiteral(":/"), QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext())
        entries.append(it.next());
    // Qt registers resources of its own under :/qt-project.org; they are not the program's.
    entries.removeAll(QStringLiteral(":/qt-project.org"));
    QCOMPARE(entries, QStringList { QStringLiteral(":/main.qml") });

    QFile compiled(QStringLiteral(":/main.qml"));
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    const QByteArray text = compiled.readAll();
    QCOMPARE(text.size(), 139);
    QVERIFY(text.startsWith("import QtQuick 2.15\nimport QtQuick.Window 2.15\n\nWindow {\n"));
    QVERIFY(text.contains("    title: qsTr(\"Hello World\")\n"));
    QVERIFY(text.endsWith("}\n"));

    QFile source(QFINDTESTDATA("../main.qml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(text, source.readAll());
}

QTEST_GUILESS_MAIN(tst_Resources)
#include "tst_resources.moc"
