/*
 * Checks the bound on entity expansion at three depths. One test feeds names and replacement texts
 * straight to EntityExpansion and compares its count, one checks which attribute defaults
 * attributeDefaults() finds in a DTD, and one writes whole documents to a temporary folder and
 * runs compareDocument() on them. Qt Test pairs each test with the function of the same name
 * ending in _data, which fills a table, and runs the test once for every row. The helpers build
 * the larger documents by repeating references, and Outcome says which of three endings a row
 * expects.
 */
#include "comparison/attributedefaults.h"
#include "comparison/documentcomparison.h"
#include "comparison/documentscan.h"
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
    void defaults_data();
    void defaults();
    void compared_data();
    void compared();
};

namespace {

// Ten levels of ten references each, down to three characters: 3 * 10^9 of them.
QByteArray laughs()
{
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY a0 \"dha\">\n";
    // Each level refers only to the one before it: a1 stands for 30 characters, a2 for 300, and a9
    // for 3,000,000,000, while the source grows by one short line a level.
    for (int level = 1; level < 10; ++level) {
        bytes += "<!ENTITY a" + QByteArray::number(level) + " \""
                + ("&a" + QByteArray::number(level - 1) + ';').repeated(10) + "\">\n";
    }
    return bytes + "]>\n<R><VALID_ELEMENT TEXT=\"x\"/>&a9;<INVALID_ELEMENT TEXT=\"y\"/></R>";
}

// The expansion is length times references, in an attribute value or in element content. Both
// forms hold a VALID_ELEMENT with TEXT, so a document that is read has an element to show, which
// compared() asks for.
QByteArray flat(int length, int references, bool inValue)
{
    const QByteArray declaration =
            "<!DOCTYPE R [<!ENTITY e \"" + QByteArray(length, 'x') + "\">]>\n";
    const QByteArray uses = QByteArray("&e;").repeated(references);
    if (inValue)
        return declaration + "<R><VALID_ELEMENT TEXT=\"" + uses + "\"/></R>\n";
    return declaration + "<R><VALID_ELEMENT TEXT=\"x\"/>" + uses + "</R>\n";
}

// A default of 40 references to 4,000 characters (160,000 characters) for TEXT, and elements
// that take it, or write TEXT themselves.
QByteArray takenDefaults(int elements, bool written)
{
    // Only the elements without TEXT take the default. One reference stays at 4,000 characters,
    // under the 4,096 at which the readers stop by themselves, so the total decides: 40 * 4,000
    // for each element that takes it.
    const QByteArray element = written ? "<VALID_ELEMENT TEXT=\"x\"/>" : "<VALID_ELEMENT/>";
    return "<!DOCTYPE R [<!ENTITY e \"" + QByteArray(4000, 'x')
            + "\">\n<!ATTLIST VALID_ELEMENT TEXT CDATA \"" + QByteArray("&e;").repeated(40)
            + "\">]>\n<R>" + element.repeated(elements) + "</R>\n";
}

// The ten levels of laughs() in one place of the document.
QByteArray laughsIn(const QByteArray &declaration, const QByteArray &content)
{
    QByteArray bytes = "<!DOCTYPE R [\n<!ENTITY a0 \"dha\">\n";
    for (int level = 1; level < 10; ++level) {
        bytes += "<!ENTITY a" + QByteArray::number(level) + " \""
                + ("&a" + QByteArray::number(level - 1) + ';').repeated(10) + "\">\n";
    }
    // The declaration follows the entities because XML wants an entity declared before an
    // attribute default refers to it.
    return bytes + declaration + "]>\n<R>" + content + "</R>\n";
}

// What the comparison does with a document.
enum Outcome {
    // The comparison reports no failure of its own and has elements; a single reader may still
    // have ended with an error.
    Read,
    Refused, // before any reading, naming the bound
    ReadersStop, // every reader refuses it by itself
};

QByteArray utf16LittleEndian(const QByteArray &ascii)
{
    // utf16() gives the units in the host's byte order, which the mark FF FE matches on a
    // little-endian machine. The size is passed in bytes, two a unit, because every second byte of
    // ASCII text is zero and would end a plain C string.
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

    // The values must follow the order of the columns. Taking characters as qint64 gives the plain
    // numbers below the type of their column, which QFETCH insists on.
    const auto row = [](const char *name, QStringList declarations, QStringList references,
                        int times, qint64 characters) {
        QTest::newRow(name) << declarations << references << times << characters;
    };
    row("flat", { QStringLiteral("e=abc") }, { QStringLiteral("e") }, 2, 6);
    // Only replaced text counts, not the references themselves: two for each &a; and one for z
    // make 5.
    row("nested", { QStringLiteral("a=xy"), QStringLiteral("b=&a;&a;z") }, { QStringLiteral("b") },
        1, 5);
    // The five characters of &#10; are not reduced to one line feed: 1 + 5 + 1 = 7.
    row("a character reference counts as written", { QStringLiteral("e=a&#10;b") },
        { QStringLiteral("e") }, 1, 7);
    row("undeclared and predefined count nothing", { QStringLiteral("e=abc") },
        { QStringLiteral("amp"), QStringLiteral("x") }, 3, 0);
    // From a to b and back to a, which is already being expanded and adds nothing; only the q is
    // left to count.
    row("a loop counts nothing on its way round",
        { QStringLiteral("a=&b;"), QStringLiteral("b=&a;q") }, { QStringLiteral("a") }, 1, 1);
    row("the first declaration binds", { QStringLiteral("e=ab"), QStringLiteral("e=abcdef") },
        { QStringLiteral("e") }, 1, 2);
    // 1024 characters 131,072 times: the limit itself.
    row("at the limit", { QStringLiteral("e=") + QString(1024, QLatin1Char('x')) },
        { QStringLiteral("e") }, 131072, entityExpansionLimit);
    // The product is 1,025 * 131,072 = 134,348,800, well above the limit, yet the expected count
    // is the limit plus one: past the bound, the count no longer tells by how much.
    row("one past the limit", { QStringLiteral("e=") + QString(1025, QLatin1Char('x')) },
        { QStringLiteral("e") }, 131072, entityExpansionLimit + 1);
    QStringList levels { QStringLiteral("a0=dha") };
    for (int level = 1; level < 10; ++level)
        levels.append(QStringLiteral("a%1=").arg(level)
                      + QStringLiteral("&a%1;").arg(level - 1).repeated(10));
    // The full 3,000,000,000 is expected as the same limit plus one, so nesting cannot push the
    // count higher.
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
        // Splits at the first '=', so a replacement text could hold one itself. All declarations
        // are made before the first reference is counted.
        const int equals = declaration.indexOf(QLatin1Char('='));
        expansion.declare(declaration.left(equals), declaration.mid(equals + 1));
    }
    for (int i = 0; i < times; ++i) {
        for (const QString &reference : qAsConst(references))
            expansion.reference(reference);
    }
    QCOMPARE(expansion.characters(), characters);
    // A count equal to the limit is still allowed; only a greater one exceeds it.
    QCOMPARE(expansion.exceeded(), characters > entityExpansionLimit);
}

void tst_EntityExpansion::defaults_data()
{
    QTest::addColumn<QString>("dtd");
    QTest::addColumn<QStringList>("defaults"); // ELEMENT ATTRIBUTE=VALUE

    const auto row = [](const char *name, const char *dtd, QStringList defaults) {
        QTest::newRow(name) << QString::fromUtf8(dtd) << defaults;
    };
    // The values keep their references unexpanded, and the declarations are found inside a whole
    // DOCTYPE as well as standing alone, as in the rows below.
    row("quoted either way", "<!DOCTYPE r [<!ATTLIST e a CDATA \"&x;\" b CDATA '&y;z'>]>",
        { QStringLiteral("e a=&x;"), QStringLiteral("e b=&y;z") });
    row("#FIXED, #REQUIRED and #IMPLIED",
        "<!ATTLIST e a CDATA #REQUIRED b CDATA #IMPLIED\n\tc CDATA #FIXED \"v\">",
        { QStringLiteral("e c=v") });
    row("enumerations and notations",
        "<!ATTLIST p:e p:a (x|y) 'x' b NOTATION (n) \"n\" c NMTOKENS \"m n\">",
        { QStringLiteral("p:e p:a=x"), QStringLiteral("p:e b=n"), QStringLiteral("p:e c=m n") });
    // Inside quotes neither '>' nor the other kind of quote ends anything; if one did, the
    // declaration for f would be lost or misread.
    row("a '>' in a default",
        "<!ATTLIST e a CDATA \"x>y\" b CDATA 'p>\"q'><!ATTLIST f c CDATA \"3\">",
        { QStringLiteral("e a=x>y"), QStringLiteral("e b=p>\"q"), QStringLiteral("f c=3") });
    // A repeated attribute is listed twice, although in XML the first declaration binds; that
    // choice is left to whoever uses the list.
    row("every declaration, in order",
        "<!ATTLIST e a CDATA \"1\"><!ATTLIST e a CDATA \"2\"><!ATTLIST f a CDATA \"3\">",
        { QStringLiteral("e a=1"), QStringLiteral("e a=2"), QStringLiteral("f a=3") });
    // The entity u holds a lone double quote. Read as an opening quote, it would swallow the start
    // of the last ATTLIST, the only one that counts here.
    row("none in comments, instructions and literals",
        "<!-- <!ATTLIST e a CDATA \"1\"> --><?pi <!ATTLIST e b CDATA \"2\">?>"
        "<!ENTITY t \"<!ATTLIST e c CDATA '3'>\"><!ENTITY u '\"'><!ATTLIST e d CDATA \"4\">",
        { QStringLiteral("e d=4") });
    // What %more; stands for could change how the rest of the declaration reads, so b is dropped,
    // but reading resumes at the next ATTLIST.
    row("up to a parameter entity's reference",
        "<!ATTLIST e a CDATA \"1\" %more; b CDATA \"2\"><!ATTLIST f c CDATA \"3\">",
        { QStringLiteral("e a=1"), QStringLiteral("f c=3") });
    row("up to a literal that is not closed", "<!ATTLIST e a CDATA \"1\" b CDATA \"2",
        { QStringLiteral("e a=1") });
}

// The ATTLIST defaults as written, from the stream reader's text of the DTD.
void tst_EntityExpansion::defaults()
{
    QFETCH(QString, dtd);
    QFETCH(QStringList, defaults);
    QStringList found;
    for (const AttributeDefault &declared : attributeDefaults(dtd))
        found.append(declared.elementName + QLatin1Char(' ') + declared.attributeName
                     + QLatin1Char('=') + declared.value);
    QCOMPARE(found, defaults);
}

void tst_EntityExpansion::compared_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("outcome");
    // Plain int copies of the enumerators, because the column is declared as int and the type of
    // each value must match it.
    const int read = Read;
    const int refused = Refused;

    // 2.2 * 10^9 characters: Qt 6's simple reader crashed on it, Qt 5's held it all.
    QTest::newRow("100 KB, 22,000 times in content") << flat(100000, 22000, false) << refused;
    // 4,000 * 40,000 is 160,000,000 characters, above the limit of 134,217,728.
    QTest::newRow("4,000 characters, 40,000 times in a value")
            << flat(4000, 40000, true) << refused;
    QTest::newRow("nested, ten levels") << laughs() << refused;
    QTest::newRow("UTF-16") << utf16LittleEndian(flat(100000, 22000, false)) << refused;
    // 4,000 characters, 400 times in an entity that a value refers to 100 times.
    QTest::newRow("nested entities in a value")
            << QByteArray("<!DOCTYPE R [<!ENTITY e \"" + QByteArray(4000, 'x') + "\"><!ENTITY n \""
                          + QByteArray("&e;").repeated(400) + "\">]>\n<R><VALID_ELEMENT TEXT=\""
                          + QByteArray("&n;").repeated(100) + "\"/></R>\n")
            << refused;
    QTest::newRow("nested, ten levels, in a value")
            << laughsIn("", "<VALID_ELEMENT TEXT=\"&a9;\"/>") << refused;
    // Each element that takes the default expands it again: 1,000 of them are 1.6 * 10^8.
    QTest::newRow("a default with references, taken 1,000 times")
            << takenDefaults(1000, false) << refused;
    // Half the elements of the row above: 500 * 160,000 is 80,000,000 characters, below the limit.
    QTest::newRow("a default with references, taken 500 times")
            << takenDefaults(500, false) << read;
    // All 1,000 elements write TEXT, so the default adds nothing to the count.
    QTest::newRow("a default with references, never taken") << takenDefaults(1000, true) << read;
    // Brought by a parameter entity, not written out: all of the value counts, for each element
    // (the stream reader takes up to 4,096 characters of it).
    QTest::newRow("a default from a parameter entity, taken 40,000 times")
            << QByteArray("<!DOCTYPE R [<!ENTITY e \"" + QByteArray(4000, 'x')
                          + "\"><!ENTITY % p \"<!ATTLIST VALID_ELEMENT TEXT CDATA '&e;'>\">%p;]>"
                            "\n<R>"
                          + QByteArray("<VALID_ELEMENT/>").repeated(40000) + "</R>\n")
            << refused;
    // Every reader expands a default where it is declared, and stops there past its own bound on
    // one reference (4,096 characters).
    const int readersStop = ReadersStop;
    QTest::newRow("nested, ten levels, in a default")
            << laughsIn("<!ATTLIST VALID_ELEMENT TEXT CDATA \"&a9;\">\n", "<VALID_ELEMENT/>")
            << readersStop;
    // The element writes TEXT itself and the reading still stops, since the default is expanded at
    // its declaration, whether or not an element takes it.
    QTest::newRow("nested, ten levels, in a #FIXED default") << laughsIn(
            "<!ATTLIST VALID_ELEMENT TEXT CDATA #FIXED '&a9;'>\n", "<VALID_ELEMENT TEXT=\"x\"/>")
                                                             << readersStop;
    // As many references as in the first row, but 2,200,000 characters in all: the number of
    // references alone refuses nothing.
    QTest::newRow("100 characters, 22,000 times") << flat(100, 22000, false) << read;
    // Counted from the first start tag: references in the subset count only when used.
    QTest::newRow("large, never referenced") << QByteArray(
            "<!DOCTYPE R [<!ENTITY big \"" + QByteArray(100000, 'x') + "\"><!ENTITY e \""
            + QByteArray("&big;").repeated(2000) + "\">]>\n<R><VALID_ELEMENT TEXT=\"x\"/></R>\n")
                                             << read;
    // The VALID_ELEMENT stands before &a;, so there is an element to find although the readers
    // fail at the loop.
    QTest::newRow("a loop, which the readers refuse themselves")
            << QByteArray("<!DOCTYPE R [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n"
                          "<R><VALID_ELEMENT TEXT=\"x\"/>&a;</R>\n")
            << read;
}

void tst_EntityExpansion::compared()
{
    QFETCH(QByteArray, document);
    QFETCH(int, outcome);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    {
        // The inner block closes the file, and so flushes it, before compareDocument() opens the
        // same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(document), qint64(document.size()));
    }
    const DocumentComparison comparison =
            compareDocument(path, QStringLiteral("doc.xml"), ReadingSelection());
    // Here the bound was not what stopped the document: the comparison as a whole has no failure,
    // and the parse errors stand in the ends of the single readings.
    if (outcome == ReadersStop) {
        QVERIFY(!comparison.failure);
        QVERIFY(comparison.elements.isEmpty());
        for (const ReadingEnd &end : comparison.ends)
            QCOMPARE(end.failure, ReadingFailure::ParseError);
        return;
    }
    if (outcome == Read) {
        QVERIFY(!comparison.failure);
        QVERIFY(!comparison.elements.isEmpty());
        return;
    }
    // The limit is written out as a number, so a change of entityExpansionLimit has to be made
    // here too, and in the rows of counted_data() that multiply up to it.
    const QString reason = QStringLiteral("its entity references expand to more than 134217728 "
                                          "characters, the most the comparison reads");
    QVERIFY(comparison.failure);
    QCOMPARE(failureText(*comparison.failure),
             QStringLiteral("xmllinebreaks-compare: doc.xml: refused: ") + reason
                     + QLatin1Char('\n'));
    QCOMPARE(comparison.failure->exitStatus(), 2);
    QVERIFY(comparison.elements.isEmpty());
    // A refused document was given to no reader: each reading is marked as left out and carries
    // the same reason as the failure.
    for (const ReadingEnd &end : comparison.ends) {
        QCOMPARE(end.failure, ReadingFailure::LeftOut);
        QCOMPARE(end.message, reason);
    }
}

QTEST_GUILESS_MAIN(tst_EntityExpansion)
#include "tst_entityexpansion.moc"
