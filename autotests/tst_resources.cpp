#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QtEndian>

// The program's compiled-in resource collection: main.qml, and nothing else, at the root. The
// test links the same compiled collection as the program, and looks for it in the program.
class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void mainQmlAtTheRoot();
    void programHoldsTheCollection();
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

void tst_Resources::programHoldsTheCollection()
{
    // rcc stores a file this small uncompressed, after its length as four big-endian bytes,
    // and its name as UTF-16 after its length and hash; both stand in the program's binary
    // exactly when the program links the collection.
    QFile compiled(QStringLiteral(":/main.qml"));
    QVERIFY(compiled.open(QIODevice::ReadOnly));
    const QByteArray text = compiled.readAll();
    QByteArray stored(4, Qt::Uninitialized);
    qToBigEndian(quint32(text.size()), stored.data());
    stored += text;
    const QString name = QStringLiteral("main.qml");
    QByteArray storedName;
    for (QChar c : name) {
        storedName.append(char(c.row()));
        storedName.append(char(c.cell()));
    }

    QFile program(QStringLiteral(PROGRAM_PATH));
    QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.errorString()));
    const QByteArray binary = program.readAll();
    QVERIFY2(binary.contains(stored), "the program holds no main.qml resource");
    QVERIFY2(binary.contains(storedName), "the program holds no resource named main.qml");
}

QTEST_GUILESS_MAIN(tst_Resources)
#include "tst_resources.moc"
