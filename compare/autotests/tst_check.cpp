#include "lintdocument.h"

#include <QRegularExpression>
#include <QtTest>

using namespace XmlLineBreaks;

// --check: where literal breaks in chosen attribute values are, and nothing else.
class tst_Check : public QObject
{
    Q_OBJECT

private slots:
    void breaks_data();
    void breaks();
    void messages_data();
    void messages();
    void prefixedNames_data();
    void prefixedNames();
    void ignored_data();
    void ignored();
    void malformed_data();
    void malformed();
    void unreadable();
};

namespace {

// "LINE:COLUMN what attribute element" for each warning line, or the line itself when it has
// not the warning's form.
QStringList summaries(const QByteArray &out)
{
    static const QRegularExpression warning(QStringLiteral(
            "^doc\\.xml:(\\d+):(\\d+): warning: literal (.+) in attribute (\\S+) of element "
            "(\\S+)( from entity \\S+ \\([^)]*\\))?: conforming XML readers read it as a space; "
            "write .+$"));
    QStringList result;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = warning.match(line);
        result.append(match.hasMatch() ? QStringLiteral("%1:%2 %3 %4 %5%6")
                                                 .arg(match.captured(1), match.captured(2),
                                                      match.captured(3), match.captured(4),
                                                      match.captured(5), match.captured(6))
                                       : line);
    }
    return result;
}

ReadingSelection selectionOf(const QStringList &attributes, bool all)
{
    ReadingSelection selection;
    if (!attributes.isEmpty())
        selection.attributeNames = attributes;
    selection.allElements = all;
    selection.allAttributes = all;
    return selection;
}

} // namespace

void tst_Check::breaks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("attributes"); // empty: the default, TEXT
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("line feed") << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << none
                               << false << QStringList { "1:26 line feed TEXT VALID_ELEMENT" };
    QTest::newRow("CR LF") << QByteArray("<r><INVALID_ELEMENT TEXT=\"a\r\nb\"/></r>") << none
                           << false << QStringList { "1:28 CR LF line break TEXT INVALID_ELEMENT" };
    QTest::newRow("lone CR") << QByteArray("<r><VALID_ELEMENT TEXT=\"a\rb\"/></r>") << none << false
                             << QStringList { "1:26 carriage return TEXT VALID_ELEMENT" };
    QTest::newRow("tab") << QByteArray("<r><VALID_ELEMENT TEXT=\"\tb\"/></r>") << none << false
                         << QStringList { "1:25 tab TEXT VALID_ELEMENT" };
    // After a line feed the column starts again; a CR LF is one line end.
    QTest::newRow("several in one value")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nbc\td\r\ne\r\"/></r>") << none << false
            << QStringList { "1:26 line feed TEXT VALID_ELEMENT", "2:3 tab TEXT VALID_ELEMENT",
                             "2:5 CR LF line break TEXT VALID_ELEMENT",
                             "3:2 carriage return TEXT VALID_ELEMENT" };
    QTest::newRow("references only")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a&#10;b&#xD;&#xa;c&#9;&#13;\"/></r>") << none
            << false << QStringList();
    QTest::newRow("text, comment, CDATA, PI")
            << QByteArray("<r TEXT=\"x\">\n<VALID_ELEMENT TEXT=\"a\">\tline\r\n"
                          "<!-- TEXT=\"a\nb\" --><![CDATA[ TEXT=\"a\nb\" ]]><?pi TEXT=\"a\nb\"?>"
                          "</VALID_ELEMENT></r>")
            << none << false << QStringList();
    QTest::newRow("other elements and attributes")
            << QByteArray("<r><OTHER TEXT=\"a\nb\"/><VALID_ELEMENT NAME=\"a\nb\"/></r>") << none
            << false << QStringList();
    QTest::newRow("prefixed element, by its local name")
            << QByteArray("<r xmlns:p=\"urn:p\"><p:VALID_ELEMENT TEXT=\"a\nb\"/></r>") << none
            << false << QStringList { "1:44 line feed TEXT p:VALID_ELEMENT" };
    QTest::newRow("prefixed attribute, by its qualified name")
            << QByteArray("<r xmlns:p=\"urn:p\"><VALID_ELEMENT p:TEXT=\"a\nb\" TEXT=\"c\td\"/>"
                          "</r>")
            << QStringList { "p:TEXT" } << false
            << QStringList { "1:44 line feed p:TEXT VALID_ELEMENT" };
    QTest::newRow("prefixed attribute, not by its local name")
            << QByteArray("<r xmlns:p=\"urn:p\"><VALID_ELEMENT p:TEXT=\"a\nb\"/></r>") << none
            << false << QStringList();
    QTest::newRow("positions on CR LF line ends")
            << QByteArray("<r>\r\n  <VALID_ELEMENT\r\n    TEXT=\"first\r\nsecond\nthird\"/>\r\n"
                          "</r>\r\n")
            << none << false
            << QStringList { "3:16 CR LF line break TEXT VALID_ELEMENT",
                             "4:7 line feed TEXT VALID_ELEMENT" };
    QTest::newRow("single quotes, the other quote inside")
            << QByteArray("<r><VALID_ELEMENT TEXT='say \"so\"\nnow'/>"
                          "<VALID_ELEMENT TEXT=\"it's\n\"/></r>")
            << none << false
            << QStringList { "1:33 line feed TEXT VALID_ELEMENT",
                             "2:32 line feed TEXT VALID_ELEMENT" };
    QTest::newRow("'>' in a value before the break")
            << QByteArray("<r><VALID_ELEMENT A=\"x>y\" TEXT=\"b>c\nd\"/></r>") << none << false
            << QStringList { "1:36 line feed TEXT VALID_ELEMENT" };
    // Columns count characters, not bytes: é is two bytes in UTF-8, 😀 four.
    QTest::newRow("columns in characters")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"\xc3\xa9\xf0\x9f\x98\x80\n\"/></r>") << none
            << false << QStringList { "1:27 line feed TEXT VALID_ELEMENT" };
    // Eight bytes at a time where they fill a word: 😀😀 is one, with six continuation bytes; and
    // € is three bytes, which the tag's place is found through.
    QTest::newRow("columns in characters, a word of them") << QByteArray(
            "<r><VALID_ELEMENT TEXT=\"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xe2\x82\xac\n\"/>"
            "</r>") << none << false << QStringList { "1:28 line feed TEXT VALID_ELEMENT" };
    QTest::newRow("byte order mark not counted")
            << QByteArray("\xef\xbb\xbf<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << none << false
            << QStringList { "1:26 line feed TEXT VALID_ELEMENT" };
    QTest::newRow("nested, the same attribute")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb\">\n<VALID_ELEMENT TEXT=\"c\td\"/>"
                          "</VALID_ELEMENT></r>")
            << none << false
            << QStringList { "1:26 line feed TEXT VALID_ELEMENT", "3:23 tab TEXT VALID_ELEMENT" };
    QTest::newRow("all: every attribute, no namespace declaration")
            << QByteArray("<r xmlns:p=\"urn:\np\" A=\"1\n2\"><p:x p:B=\"3\t4\"/></r>") << none
            << true << QStringList { "2:8 line feed A r", "3:15 tab p:B p:x" };
    // An element from an entity's replacement text has no start tag in the file: a break in
    // its values is reported at the reference, which readers read as a space (&#10; in the
    // literal is a literal break in the replacement text, &#38;#10; a reference there).
    QTest::newRow("element from an entity")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='a&#10;b'/>"
                          "<VALID_ELEMENT TEXT='c&#38;#10;d'/>\">]>"
                          "<r>&e;<VALID_ELEMENT TEXT=\"c\nd\"/></r>")
            << none << false
            << QStringList { "1:99 line feed TEXT VALID_ELEMENT from entity e (declared at line 1)",
                             "1:124 line feed TEXT VALID_ELEMENT" };
    // Every element that a reference brings, those of the entities its text refers to in
    // turn too, one finding for each attribute, with breaks that a reference in the value
    // brings; none in a tokenized value, a comment or an end tag, nor from an entity declared
    // and not used, nor from an external one, which is never opened. Each reference has its
    // findings, with its own entity's name.
    QTest::newRow("elements from entities, nested and used twice")
            << QByteArray("<!DOCTYPE r [<!ENTITY v \"p\nq\"><!ATTLIST z t NMTOKENS #IMPLIED>\n"
                          "<!ENTITY e \"<x a='1\t2\n3'><!-- <n m='\t'/> --><y b='&v;'/></x>"
                          "<z t='a\nb'/>\">\n<!ENTITY f \"<w c='5\n6' d='7'/>&e;\">\n"
                          "<!ENTITY unused \"<u k='\n'/>\"><!ENTITY ext SYSTEM \"ext.xml\">]>\n"
                          "<r><q/>&f;<p k='3\n4'/>\n&e;&ext;</r>")
            << none << true
            << QStringList { "10:8 line feed c w from entity f (declared at line 6)",
                             "10:8 tab a x from entity f (declared at line 6)",
                             "10:8 line feed b y from entity f (declared at line 6)",
                             "10:18 line feed k p",
                             "12:1 tab a x from entity e (declared at line 3)",
                             "12:1 line feed b y from entity e (declared at line 3)" };
    // The selection takes the elements by the names the reader gives them.
    QTest::newRow("elements from an entity, chosen by name")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<x TEXT='1\n2'/><p:VALID_ELEMENT "
                          "xmlns:p='urn:p' TEXT='3\n4' OTHER='\n'/>\">]><r>&e;</r>")
            << none << false
            << QStringList {
                   "4:11 line feed TEXT p:VALID_ELEMENT from entity e (declared at line 1)"
               };
    // The reader counts the lines of an entity's text too; the file's lines are counted here.
    QTest::newRow("after an entity of several lines")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"a\nb\nc\">]>\n"
                          "<r>&e;<VALID_ELEMENT TEXT=\"1\n2\"/></r>")
            << none << false << QStringList { "4:29 line feed TEXT VALID_ELEMENT" };
    // A break in a value of a tokenized type separates tokens: conforming readers drop it.
    QTest::newRow("tokenized types: ID, NMTOKENS, an enumeration")
            << QByteArray("<!DOCTYPE r [<!ATTLIST x i ID #IMPLIED n NMTOKENS #IMPLIED "
                          "e (a|b) #IMPLIED c CDATA #IMPLIED>]>\n"
                          "<r><x i=\"\tx\" n=\"a\nb\" e=\"a\r\n\" c=\"1\n2\"/></r>")
            << none << true << QStringList { "4:7 line feed c x" };
    // One reader after the prolog answers each name in turn, in UTF-16 too: each answer is
    // that of the name asked, not the one before.
    const QString probedInTurn = QStringLiteral(
            "<!DOCTYPE r [<!ATTLIST x n NMTOKENS #IMPLIED><!ATTLIST y n CDATA #IMPLIED "
            "m ID #IMPLIED>]>\n<r><x c=\"1\n2\" n=\"a\nb\"/><y m=\"\tz\" n=\"3\t\"/>"
            "<x n=\"c\nd\" c=\"4\t\"/></r>");
    const QStringList probedInTurnExpected { "2:11 line feed c x", "4:19 tab n y", "5:8 tab c x" };
    QTest::newRow("tokenized and not, probed in turn")
            << probedInTurn.toUtf8() << none << true << probedInTurnExpected;
    QTest::newRow("tokenized and not, probed in turn, UTF-16")
            << utf16(probedInTurn, true) << none << true << probedInTurnExpected;
    // The reference is found in the file's own units, the tags in the entity's text.
    const QString broughtAfterWide = QStringLiteral(
            "<!DOCTYPE r [<!ENTITY e \"<x a='\u00e9\t'/>\">]>\n<r \U0001F600='\u00e9'>&e;</r>");
    const QStringList broughtAfterWideExpected {
        "2:10 tab a x from entity e (declared at line 1)"
    };
    QTest::newRow("element from an entity, after characters outside the BMP, UTF-8")
            << broughtAfterWide.toUtf8() << none << true << broughtAfterWideExpected;
    QTest::newRow("element from an entity, after characters outside the BMP, UTF-16")
            << utf16(broughtAfterWide, false) << none << true << broughtAfterWideExpected;
    QTest::newRow("element from an entity, a '>' in a value before the break")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<y b='1>2'/><x b='1>2' a='p&#9;q'/>\">]>\n"
                          "<r>&e;</r>")
            << none << true << QStringList { "2:4 tab a x from entity e (declared at line 1)" };
    // Reported at the reference, naming the entity and its declaration's line; another
    // entity's reference is followed, and &#10; in an entity's literal is a literal break.
    QTest::newRow("breaks from entities")
            << QByteArray("<!DOCTYPE r [\n<!-- <!ENTITY v \"\"> -->\n<!ENTITY v \"p\nq\">\n"
                          "<!ENTITY nl \"&#10;\">\n<!ENTITY w \"x&nl;\">\n<!ENTITY t \"&#9;\">\n"
                          "<!ENTITY plain \"p q&#32;\">]>\n"
                          "<r><VALID_ELEMENT TEXT=\"a&v;&amp;&plain;&w;\tb&t;\"/></r>")
            << none << false
            << QStringList { "9:26 line feed from entity v (declared at line 3) TEXT VALID_ELEMENT",
                             "9:41 line feed from entity w (declared at line 6) TEXT VALID_ELEMENT",
                             "9:44 tab TEXT VALID_ELEMENT",
                             "9:46 tab from entity t (declared at line 7) TEXT VALID_ELEMENT" };
    // Lines end at a lone CR and at CR LF there too, a comment's own lines counted.
    QTest::newRow("a break from an entity declared after a comment of several lines")
            << QByteArray("<!DOCTYPE r [\r<!-- one\rtwo\r\nthree -->\r\n<!ENTITY v \"p\nq\">]>\n"
                          "<r><VALID_ELEMENT TEXT=\"&v;\"/></r>")
            << none << false
            << QStringList {
                   "7:25 line feed from entity v (declared at line 5) TEXT VALID_ELEMENT"
               };
    // Declared twice, the first declaration counts, as for the reader; other entities
    // declared between are looked up in the same pass over the prolog.
    QTest::newRow("a break from an entity declared twice")
            << QByteArray("<!DOCTYPE r [\n<!ENTITY v \"p\nq\">\n<!ENTITY w \"\t\">\n"
                          "<!ENTITY v \"x\">]>\n<r><VALID_ELEMENT TEXT=\"&w;&v;\"/></r>")
            << none << false
            << QStringList {
                   "6:25 tab from entity w (declared at line 4) TEXT VALID_ELEMENT",
                   "6:28 line feed from entity v (declared at line 2) TEXT VALID_ELEMENT"
               };
    QTest::newRow("a break from an entity alone in its tag")
            << QByteArray("<!DOCTYPE r [<!ENTITY t \"x\ny\">]>\n<r><VALID_ELEMENT "
                          "TEXT=\"1&t;2\"/></r>")
            << none << false
            << QStringList {
                   "3:26 line feed from entity t (declared at line 1) TEXT VALID_ELEMENT"
               };
    QTest::newRow("a break from an entity in a tokenized value")
            << QByteArray("<!DOCTYPE r [<!ENTITY v \"p\nq\"><!ATTLIST VALID_ELEMENT TEXT "
                          "NMTOKENS #IMPLIED>]><r><VALID_ELEMENT TEXT=\"&v;\"/></r>")
            << none << false << QStringList();
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                              "<r><VALID_ELEMENT TEXT=\"\xe9t\xe9\n\"/></r>")
                                << none << false
                                << QStringList { "2:28 line feed TEXT VALID_ELEMENT" };
    const QString sixteen = QStringLiteral("<r>\n<VALID_ELEMENT TEXT=\"\u00e9\r\n\tb\"/></r>");
    const QStringList sixteenExpected { "2:23 CR LF line break TEXT VALID_ELEMENT",
                                        "3:1 tab TEXT VALID_ELEMENT" };
    QTest::newRow("UTF-16 LE") << utf16(sixteen, false) << none << false << sixteenExpected;
    QTest::newRow("UTF-16 BE") << utf16(sixteen, true) << none << false << sixteenExpected;
    // 😀 and 🐀 are two code units each in UTF-16, one column each, counted on to the next
    // break too; on the first line, after the byte order mark, which is no column.
    const QString beyondBmp =
            QStringLiteral("<r><VALID_ELEMENT TEXT=\"\U0001F600\t\U0001F400\t\"/></r>");
    const QStringList beyondBmpExpected { "1:26 tab TEXT VALID_ELEMENT",
                                          "1:28 tab TEXT VALID_ELEMENT" };
    QTest::newRow("UTF-16 LE, after characters outside the BMP")
            << utf16(beyondBmp, false) << none << false << beyondBmpExpected;
    QTest::newRow("UTF-16 BE, after characters outside the BMP")
            << utf16(beyondBmp, true) << none << false << beyondBmpExpected;
    // One unit each in UTF-32, two once decoded.
    QTest::newRow("UTF-32 LE, after characters outside the BMP")
            << utf32(beyondBmp, false) << none << false << beyondBmpExpected;
    QTest::newRow("UTF-32 BE, after characters outside the BMP")
            << utf32(beyondBmp, true) << none << false << beyondBmpExpected;
    // Shift_JIS: two bytes for あ, one character.
    QTest::newRow("Shift_JIS") << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"
                                             "<r><VALID_ELEMENT TEXT=\"\x82\xa0\n\"/></r>")
                               << none << false
                               << QStringList { "1:68 line feed TEXT VALID_ELEMENT" };
    // A stateful encoding, whose markup bytes stand inside other characters too: the break
    // between the attributes of r is no finding, and the one in the value is placed after the
    // escapes and a two-byte あ.
    QTest::newRow("ISO-2022-JP, breaks between attributes")
            << QByteArray(
                       "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<r\n\ta=\"1\"\n>"
                       "<x\tb=\"\x1b$B$\"\x1b(B\"/><VALID_ELEMENT TEXT=\"\x1b$B$\"\x1b(B\n\"/></r>")
            << none << true << QStringList { "4:34 line feed TEXT VALID_ELEMENT" };
    // The prolog, a DTD with two-byte characters, is measured in bytes to read the types of
    // the attributes: n is tokenized, c is not.
    QTest::newRow("EUC-JP, a tokenized attribute")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<!DOCTYPE r [<!-- \xa4\xa2 "
                          "-->\n<!ATTLIST x n NMTOKENS #IMPLIED>]>\n<r><x n=\"a\nb\" "
                          "c=\"\xa4\xa2\n\"/></r>")
            << none << true << QStringList { "5:8 line feed c x" };
    // Lines end at a lone CR and at CR LF as at LF, before a finding and between two.
    QTest::newRow("lines ended by CR, CR LF and LF")
            << QByteArray("<r>\r<x a=\"1\"/>\r\n<VALID_ELEMENT TEXT=\"a\nb\"/>\n\n"
                          "<VALID_ELEMENT TEXT=\"c\td\"/>\r<VALID_ELEMENT TEXT=\"\r\n\"/></r>")
            << none << false
            << QStringList { "3:23 line feed TEXT VALID_ELEMENT", "6:23 tab TEXT VALID_ELEMENT",
                             "7:22 CR LF line break TEXT VALID_ELEMENT" };
    // Columns are counted on from one break to the next along a line.
    QTest::newRow("breaks along one line")
            << QByteArray(
                       "<r><VALID_ELEMENT TEXT=\"\t\xc3\xa9\t\xf0\x9f\x98\x80\t\"/><VALID_ELEMENT "
                       "TEXT=\"\t\"/>\n<VALID_ELEMENT TEXT=\"\t\"/></r>")
            << none << false
            << QStringList { "1:25 tab TEXT VALID_ELEMENT", "1:27 tab TEXT VALID_ELEMENT",
                             "1:29 tab TEXT VALID_ELEMENT", "1:54 tab TEXT VALID_ELEMENT",
                             "2:22 tab TEXT VALID_ELEMENT" };
    // Another name of UTF-8, which the codec knows and the scan does not: decoded a byte at a
    // time, as for any encoding of its own.
    QTest::newRow("UTF-8 by another name")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF--8\"?>"
                          "<r><VALID_ELEMENT TEXT=\"\xc3\xa9\n\"/></r>")
            << none << false << QStringList { "1:65 line feed TEXT VALID_ELEMENT" };

    // Names are kept from finding to finding and compared with the bytes of the next: the UTF-8
    // bytes of "ķ" (C4 B7) are, as numbers, the characters of "Ä·", which must not match.
    QTest::newRow("names whose bytes are another name's characters")
            << QByteArray("<r><e \xc3\x84\xc2\xb7=\"a\nb\" \xc4\xb7=\"c\nd\"/></r>") << none << true
            << QStringList { QString::fromUtf8("1:12 line feed \xc3\x84\xc2\xb7 e"),
                             QString::fromUtf8("2:8 line feed \xc4\xb7 e") };

    // A document of a megabyte or more has its start tags read on a second thread, handed
    // over in batches: every finding comes, in the file's order, across the batches' bounds.
    QByteArray large("<r>\n");
    QStringList largeFound;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray element = i % 2 ? "VALID_ELEMENT" : "e";
        const QByteArray tag = '<' + element + " n=\"" + QByteArray::number(i)
                + "\" TEXT=\"a\nb\" pad=\"" + QByteArray(40, 'x') + "\"/>\n";
        largeFound.append(QStringLiteral("%1:%2 line feed TEXT %3")
                                  .arg(2 + 2 * i)
                                  .arg(tag.indexOf('\n') + 1)
                                  .arg(QString::fromLatin1(element)));
        large += tag;
    }
    large += "</r>\n";
    QTest::newRow("large document")
            << large << QStringList { QStringLiteral("TEXT") } << true << largeFound;
    // There the reader's thread tells the elements that references bring by its own count of
    // the offsets.
    QTest::newRow("elements from an entity in a large document")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"<x a='1\n2'/><y b='\t'/>\">]><r><!--"
                          + QByteArray(1 << 20, 'x') + "-->\n<s c='3\n4'/>&e;&e;</r>")
            << none << true
            << QStringList { "3:8 line feed c s",
                             "4:5 line feed a x from entity e (declared at line 1)",
                             "4:5 tab b y from entity e (declared at line 1)",
                             "4:8 line feed a x from entity e (declared at line 1)",
                             "4:8 tab b y from entity e (declared at line 1)" };
}

void tst_Check::breaks()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, attributes);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);

    const LintDocument file(document);
    QVERIFY(file.isValid());
    const LintRun run = runCheck(file.path(), selectionOf(attributes, all));
    QCOMPARE(run.err, QString());
    QCOMPARE(summaries(run.out), expected);
    QCOMPARE(run.outcome, expected.isEmpty() ? LintOutcome::Clean : LintOutcome::Found);
}

void tst_Check::messages_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("doc.xml:1:22: warning: literal ");
    const QString tail = QStringLiteral(" in attribute TEXT of element VALID_ELEMENT: conforming "
                                        "XML readers read it as a space; ");
    QTest::newRow("line feed") << QByteArray(
            "\n") << head + "line feed" + tail + "write &#10; to keep the line break [XLB001]";
    QTest::newRow("CR LF") << QByteArray("\r\n")
                           << head + "CR LF line break" + tail
                    + "write &#10; to keep the line break [XLB002]";
    QTest::newRow("lone CR") << QByteArray("\r")
                             << head + "carriage return" + tail
                    + "write &#10; for a line break, or &#13; for a carriage return [XLB003]";
    QTest::newRow("tab") << QByteArray("\t")
                         << head + "tab" + tail + "write &#9; to keep the tab [XLB004]";
}

void tst_Check::messages()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    const LintDocument file("<VALID_ELEMENT TEXT=\"" + value + "\"/>");
    QVERIFY(file.isValid());
    const LintRun run = runCheck(file.path());
    QCOMPARE(QString::fromUtf8(run.out), expected + QLatin1Char('\n'));
}

void tst_Check::prefixedNames_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("with its prefix: the qualified name")
            << QStringLiteral("xsl:strip-space")
            << QStringList { "2:29 line feed elements xsl:strip-space" };
    QTest::newRow("without: the local name")
            << QStringLiteral("strip-space")
            << QStringList { "2:29 line feed elements xsl:strip-space",
                             "4:25 line feed elements strip-space" };
    QTest::newRow("another prefix") << QStringLiteral("p:strip-space") << QStringList();
}

// A warning names the element as written, and that name, pasted into --element, finds it.
void tst_Check::prefixedNames()
{
    QFETCH(QString, element);
    QFETCH(QStringList, expected);

    const LintDocument file("<xsl:stylesheet xmlns:xsl=\"urn:x\" xmlns:p=\"urn:p\">\n"
                            "<xsl:strip-space elements=\"a\nb\"/>\n"
                            "<strip-space elements=\"c\nd\"/>\n</xsl:stylesheet>\n");
    QVERIFY(file.isValid());
    ReadingSelection selection;
    selection.elementNames = QStringList { element };
    selection.attributeNames = QStringList { QStringLiteral("elements") };
    const LintRun run = runCheck(file.path(), selection);
    QCOMPARE(run.err, QString());
    QCOMPARE(summaries(run.out), expected);
}

void tst_Check::ignored_data()
{
    QTest::addColumn<QStringList>("attributes"); // empty: every attribute
    QTest::addColumn<QStringList>("ignoredElements");
    QTest::addColumn<QStringList>("ignoredAttributes");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("nothing left out")
            << none << none << none
            << QStringList { "1:33 line feed d path", "2:9 line feed id path",
                             "3:17 line feed d s:path", "4:11 tab TEXT s:path",
                             "4:31 line feed transform g" };
    QTest::newRow("an attribute") << none << none << QStringList { "d" }
                                  << QStringList { "2:9 line feed id path", "4:11 tab TEXT s:path",
                                                   "4:31 line feed transform g" };
    QTest::newRow("an element by local name") << none << QStringList { "path" } << none
                                              << QStringList { "4:31 line feed transform g" };
    QTest::newRow("an element by qualified name")
            << none << QStringList { "s:path", "g" } << none
            << QStringList { "1:33 line feed d path", "2:9 line feed id path" };
    // Left out wins over chosen.
    QTest::newRow("an attribute also chosen")
            << QStringList { "d", "TEXT" } << none << QStringList { "d" }
            << QStringList { "4:11 tab TEXT s:path" };
}

void tst_Check::ignored()
{
    QFETCH(QStringList, attributes);
    QFETCH(QStringList, ignoredElements);
    QFETCH(QStringList, ignoredAttributes);
    QFETCH(QStringList, expected);

    const LintDocument file("<svg xmlns:s=\"urn:s\"><path d=\"M0\n1\" id=\"a\nb\"/><s:path "
                            "d=\"x\ny\" TEXT=\"c\td\"/><g transform=\"a\nb\"/></svg>");
    QVERIFY(file.isValid());
    ReadingSelection selection = selectionOf(attributes, true);
    selection.allAttributes = attributes.isEmpty();
    selection.ignoredElementNames = ignoredElements;
    selection.ignoredAttributeNames = ignoredAttributes;
    const LintRun run = runCheck(file.path(), selection);
    QCOMPARE(run.err, QString());
    QCOMPARE(summaries(run.out), expected);
}

void tst_Check::malformed_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("found"); // each finding is written as it is found
    QTest::addColumn<QString>("err");

    // The stream reader's own message, line and column: the column of the character it
    // stopped at, from 1, and the first where it read none.
    QTest::newRow("tag mismatch")
            << QByteArray("<r>\n<VALID_ELEMENT TEXT=\"a\nb\">\n</r>\n")
            << QStringList { "2:23 line feed TEXT VALID_ELEMENT" }
            << QStringLiteral("doc.xml:4:4: error: Opening and ending tag mismatch.\n");
    QTest::newRow("bad reference")
            << QByteArray("<r>&</r>") << QStringList()
            << QStringLiteral("doc.xml:1:5: error: Expected '#' or '[a-zA-Z]', but got '<'.\n");
    // Past the first megabyte, where the start tags are read on a second thread: the findings
    // before the error, then the error.
    QTest::newRow("tag mismatch in a large document")
            << QByteArray("<r><!--" + QByteArray(1 << 20, 'x')
                          + "-->\n<VALID_ELEMENT TEXT=\"a\nb\">\n</r>\n")
            << QStringList { "2:23 line feed TEXT VALID_ELEMENT" }
            << QStringLiteral("doc.xml:4:4: error: Opening and ending tag mismatch.\n");
    QTest::newRow("empty") << QByteArray() << QStringList()
                           << QStringLiteral("doc.xml:1:1: error: Premature end of document.\n");
}

void tst_Check::malformed()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, found);
    QFETCH(QString, err);

    const LintDocument file(document);
    QVERIFY(file.isValid());
    const LintRun run = runCheck(file.path());
    QCOMPARE(run.outcome, LintOutcome::Error);
    QCOMPARE(summaries(run.out), found);
    QCOMPARE(run.err, err);
}

void tst_Check::unreadable()
{
    const LintDocument file("<r/>");
    QVERIFY(file.isValid());
    const LintRun run = runCheck(file.folder() + QStringLiteral("/missing.xml"));
    QCOMPARE(run.outcome, LintOutcome::Error);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith(QLatin1String("xmllinebreaks-compare: doc.xml: ")),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_Check)
#include "tst_check.moc"
