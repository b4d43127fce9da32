#include "comparison/documentcomparison.h"
#include "comparison/entityexpansion.h"

#include <QtTest>

using namespace XmlLineBreaks;

// The bound on what a document's entity references expand to: counted from its internal
// subset and its references, and a document past it refused by the comparison, with the
// limit named, before any reading expands it.
class tst_EntityExpansion : public QObject
{
    Q_OBJECT

private slots:
    void counted_data();
    void counted();
    void compared_data();
    void compared();
};

namespace {

// Ten levels of ten references each, down to three characters: 3 * 10^9 of them.
QByteArray laughs()
{
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY a0 \"dha\">\n";
    for (int level = 1; level < 10; ++level) {
        bytes += "<!ENTITY a" + QByteArray::number(level) + " \""
                + ("&a" + QByteArray::number(level - 1) + ';').repeated(10) + "\">\n";
    }
    return bytes + "]>\n<R><VALID_ELEMENT TEXT=\"x\"/>&a9;<INVALID_ELEMENT TEXT=\"y\"/></R>";
}

QByteArray flat(int length, int references, bool inValue)
{
    const QByteArray declaration =
            "<!DOCTYPE R [<!ENTITY e \"" + QByteArray(length, 'x') + "\">]>\n";
    const QByteArray uses = QByteArray("&e;").repeated(references);
    if (inValue)
        return declaration + "<R><VALID_ELEMENT TEXT=\"" + uses + "\"/></R>\n";
    return declaration + "<R><VALID_ELEMENT TEXT=\"x\"/>" + uses + "</R>\n";
}

QByteArray utf16LittleEndian(const QByteArray &ascii)
{
    const QString text = QString::fromLatin1(ascii);
    return QByteArray("\xff\xfe")
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

void tst_EntityExpansion::counted_data()
{
    QTest::addColumn<QStringList>("declarations"); // name=replacement text
    QTest::addColumn<QStringList>("references");
    QTest::addColumn<int>("times"); // each reference
    QTest::addColumn<qint64>("characters");

    const auto row = [](const char *name, QStringList declarations, QStringList references,
                        int times, qint64 characters) {
        QTest::newRow(name) << declarations << references << times << characters;
    };
    row("flat", { QStringLiteral("e=abc") }, { QStringLiteral("e") }, 2, 6);
    row("nested", { QStringLiteral("a=xy"), QStringLiteral("b=&a;&a;z") }, { QStringLiteral("b") },
        1, 5);
    row("a character reference counts as written", { QStringLiteral("e=a&#10;b") },
        { QStringLiteral("e") }, 1, 7);
    row("undeclared and predefined count nothing", { QStringLiteral("e=abc") },
        { QStringLiteral("amp"), QStringLiteral("x") }, 3, 0);
    row("a loop counts nothing on its way round",
        { QStringLiteral("a=&b;"), QStringLiteral("b=&a;q") }, { QStringLiteral("a") }, 1, 1);
    row("the first declaration binds", { QStringLiteral("e=ab"), QStringLiteral("e=abcdef") },
        { QStringLiteral("e") }, 1, 2);
    // 1024 characters 131,072 times: the limit itself.
    row("at the limit", { QStringLiteral("e=") + QString(1024, QLatin1Char('x')) },
        { QStringLiteral("e") }, 131072, entityExpansionLimit);
    row("one past the limit", { QStringLiteral("e=") + QString(1025, QLatin1Char('x')) },
        { QStringLiteral("e") }, 131072, entityExpansionLimit + 1);
    QStringList levels { QStringLiteral("a0=dha") };
    for (int level = 1; level < 10; ++level)
        levels.append(QStringLiteral("a%1=").arg(level)
                      + QStringLiteral("&a%1;").arg(level - 1).repeated(10));
    row("nested past any count", levels, { QStringLiteral("a9") }, 1, entityExpansionLimit + 1);
}

void tst_EntityExpansion::counted()
{
    QFETCH(QStringList, declarations);
    QFETCH(QStringList, references);
    QFETCH(int, times);
    QFETCH(qint64, characters);

    EntityExpansion expansion;
    for (const QString &declaration : qAsConst(declarations)) {
        const int equals = declaration.indexOf(QLatin1Char('='));
        expansion.declare(declaration.left(equals), declaration.mid(equals + 1));
    }
    for (int i = 0; i < times; ++i) {
        for (const QString &reference : qAsConst(references))
            expansion.reference(reference);
    }
    QCOMPARE(expansion.characters(), characters);
    QCOMPARE(expansion.exceeded(), characters > entityExpansionLimit);
}

void tst_EntityExpansion::compared_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("refused");

    // 2.2 * 10^9 characters: Qt 6's simple reader crashed on it, Qt 5's held it all.
    QTest::newRow("100 KB, 22,000 times in content") << flat(100000, 22000, false) << true;
    QTest::newRow("4,000 characters, 40,000 times in a value") << flat(4000, 40000, true) << true;
    QTest::newRow("nested, ten levels") << laughs() << true;
    QTest::newRow("UTF-16") << utf16LittleEndian(flat(100000, 22000, false)) << true;
    QTest::newRow("100 characters, 22,000 times") << flat(100, 22000, false) << false;
    // Counted from the first start tag: references in the subset count only when used.
    QTest::newRow("large, never referenced") << QByteArray(
            "<!DOCTYPE R [<!ENTITY big \"" + QByteArray(100000, 'x') + "\"><!ENTITY e \""
            + QByteArray("&big;").repeated(2000) + "\">]>\n<R><VALID_ELEMENT TEXT=\"x\"/></R>\n")
                                             << false;
    QTest::newRow("a loop, which the readers refuse themselves")
            << QByteArray("<!DOCTYPE R [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n"
                          "<R><VALID_ELEMENT TEXT=\"x\"/>&a;</R>\n")
            << false;
}

void tst_EntityExpansion::compared()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, refused);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(document), qint64(document.size()));
    }
    const DocumentComparison comparison =
            compareDocument(path, QStringLiteral("doc.xml"), ReadingSelection());
    if (!refused) {
        QVERIFY(!comparison.failure);
        QVERIFY(!comparison.elements.isEmpty());
        return;
    }
    const QString reason = QStringLiteral("its entity references expand to more than 134217728 "
                                          "characters, the most the comparison reads");
    QVERIFY(comparison.failure);
    QCOMPARE(failureText(*comparison.failure),
             QStringLiteral("xmllinebreaks-compare: doc.xml: refused: ") + reason
                     + QLatin1Char('\n'));
    QCOMPARE(comparison.failure->exitStatus(), 2);
    QVERIFY(comparison.elements.isEmpty());
    for (const ReadingEnd &end : comparison.ends) {
        QCOMPARE(end.failure, ReadingFailure::LeftOut);
        QCOMPARE(end.message, reason);
    }
}

QTEST_GUILESS_MAIN(tst_EntityExpansion)
#include "tst_entityexpansion.moc"
