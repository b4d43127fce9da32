/*
 * Gives hoverExcerpt() a document and an offset in it, and compares the shortened document it
 * returns. The excerpt keeps what precedes the root, the ancestors' start tags and the hovered
 * tag, then closes what is open. Two indexes go with it, the element's place in the whole document
 * and its place in the excerpt. The rows cover text that merely looks like markup and offsets that
 * are on no attribute value; a separate test covers cancelling.
 */
#include "lsp/hoverexcerpt.h"

#include <QtTest>

using namespace XmlLineBreaks;

// What a hover reads of a document: the hovered tag, found by the markup alone, with the prolog
// and the start tags of its ancestors, and nothing that markup-like text elsewhere would add.
class tst_HoverExcerpt : public QObject
{
    Q_OBJECT

private slots:
    void excerpt_data();
    void excerpt();
    void stopsWhenCancelled();
};

void tst_HoverExcerpt::excerpt_data()
{
    QTest::addColumn<QString>("text");
    // The text must not occur earlier in the document, or the offset would point at that place
    // instead.
    QTest::addColumn<QString>("hovered"); // the offset is that of its first occurrence
    QTest::addColumn<QString>("excerpt"); // empty: no attribute there
    QTest::addColumn<qint64>("elementIndex");
    QTest::addColumn<qint64>("excerptIndex");

    // The apostrophe in the comment opens no literal, the quoted '>' ends no declaration, and
    // neither <s> nor <s/> counts as an element.
    const QString prolog =
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!-- it's <s> -->\n"
                           "<!ENTITY e \"a > <s/>\">\n<!ATTLIST t a NMTOKENS #IMPLIED>\n]>\n");
    // Start tags are counted from 0 in document order: R, s, q, s, p:t gives 4. In the excerpt R,
    // q, p:t are left, which gives 2.
    QTest::newRow("the prolog and the ancestors, without siblings or text")
            << prolog
                    + QStringLiteral("<R xmlns:p=\"urn:p\"><s/>text<q><s x=\"1\"></s>"
                                     "<p:t a=\"hovered\"/></q></R>")
            << QStringLiteral("hovered")
            << prolog + QStringLiteral("<R xmlns:p=\"urn:p\"><q><p:t a=\"hovered\"/></q></R>")
            << qint64(4) << qint64(2);
    const QString instructionProlog = QStringLiteral(
            "<!DOCTYPE R [\n<?note it's <s> ?>\n<!ATTLIST t a CDATA #IMPLIED>\n]>\n");
    QTest::newRow("an instruction in the internal subset, a '>' and a quote in it")
            << instructionProlog + QStringLiteral("<R><s/><t a=\"hovered\"/></R>")
            << QStringLiteral("hovered")
            << instructionProlog + QStringLiteral("<R><t a=\"hovered\"/></R>") << qint64(2)
            << qint64(1);
    // The content, x and <i/>, is dropped, and the end tags of t and R follow the start tag
    // directly, so the excerpt is still well formed.
    QTest::newRow("a tag that is not empty is closed")
            << QStringLiteral("<R><t a=\"v\">x<i/></t></R>") << QStringLiteral("v")
            << QStringLiteral("<R><t a=\"v\"></t></R>") << qint64(1) << qint64(1);
    QTest::newRow("the root") << QStringLiteral("<!-- c --><R a=\"v\"/>") << QStringLiteral("v")
                              << QStringLiteral("<!-- c --><R a=\"v\"/>") << qint64(0) << qint64(0);
    QTest::newRow("a '>' in a value before")
            << QStringLiteral("<R><s x=\"a>b\"/><t a=\"v\"/></R>") << QStringLiteral("v")
            << QStringLiteral("<R><t a=\"v\"/></R>") << qint64(2) << qint64(1);
    // Inside single quotes a double quote is plain text. Taken as an opening quote, it would pair
    // with the one before v and shift the values after it.
    QTest::newRow("a '>' and a '\"' in a single-quoted value before")
            << QStringLiteral("<R><s x='a>\"b'/><t a=\"v\"/></R>") << QStringLiteral("v")
            << QStringLiteral("<R><t a=\"v\"/></R>") << qint64(2) << qint64(1);
    QTest::newRow("tags in a comment, a CDATA section and an instruction are none")
            << QStringLiteral("<R><!-- <s> --><![CDATA[<s>]]><?p <s>?><t a=\"v\"/></R>")
            << QStringLiteral("v") << QStringLiteral("<R><t a=\"v\"/></R>") << qint64(1)
            << qint64(1);
    QTest::newRow("in a comment") << QStringLiteral("<R><!-- <t a=\"v\"/> --></R>")
                                  << QStringLiteral("v") << QString() << qint64(0) << qint64(0);
    QTest::newRow("in text") << QStringLiteral("<R><t a=\"v\"/> v </R>") << QStringLiteral(" v ")
                             << QString() << qint64(0) << qint64(0);
    // The offset is inside a tag here, but on its name, which is not enough for a hover.
    QTest::newRow("on the element's name")
            << QStringLiteral("<R><tag a=\"v\"/></R>") << QStringLiteral("ag") << QString()
            << qint64(0) << qint64(0);
    QTest::newRow("a tag the text does not end")
            << QStringLiteral("<R><t a=\"v") << QStringLiteral("v") << QString() << qint64(0)
            << qint64(0);
}

void tst_HoverExcerpt::excerpt()
{
    QFETCH(QString, text);
    QFETCH(QString, hovered);
    QFETCH(QString, excerpt);
    QFETCH(qint64, elementIndex);
    QFETCH(qint64, excerptIndex);

    const std::atomic<bool> cancelled { false };
    const HoverExcerpt found = hoverExcerpt(text, text.indexOf(hovered), cancelled);
    QCOMPARE(found.found, !excerpt.isEmpty());
    // Rows without an excerpt end here, so their two zero indexes are fillers and are not
    // compared.
    if (excerpt.isEmpty())
        return;
    QCOMPARE(found.text, excerpt);
    QCOMPARE(found.elementIndex, elementIndex);
    QCOMPARE(found.excerptIndex, excerptIndex);
}

// The flag is looked at while the tags before are passed: a hover far into a large document
// that is no longer wanted ends there.
void tst_HoverExcerpt::stopsWhenCancelled()
{
    // The hovered tag comes after 100001 start tags and is a valid target: a search that ignored
    // the flag would reach it and report it as found.
    const QString text = QStringLiteral("<R>") + QStringLiteral("<s/>").repeated(100000)
            + QStringLiteral("<t a=\"v\"/></R>");
    const std::atomic<bool> cancelled { true };
    const HoverExcerpt found = hoverExcerpt(text, text.indexOf(QLatin1String("v\"")), cancelled);
    // The cancelled flag in the result keeps a stopped search apart from one that found no
    // attribute at the offset.
    QVERIFY(found.cancelled);
    QVERIFY(!found.found);
}

QTEST_GUILESS_MAIN(tst_HoverExcerpt)
#include "tst_hoverexcerpt.moc"
