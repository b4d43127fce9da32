#include "commandrun.h"
#include "conformancesuite.h"
#include "lint/breakfinder.h"
#include "lint/fixverification.h"
#include "lint/safeedits.h"
#include "lintdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace XmlLineBreaks;

// --fix: each literal break of a chosen attribute value written as a reference, every other
// byte as it was; in place only atomically, and never over a document it cannot vouch for.
class tst_Fix : public QObject
{
    Q_OBJECT

private slots:
    void fix_data();
    void fix();
    void refused_data();
    void refused();
    void verificationRefuses_data();
    void verificationRefuses();
    void inPlaceKeepsPermissions();
    void inPlaceReadOnlyFolder();
    void inPlaceMalformed();
    void inPlaceNothingToFix();
    void manyBatches_data();
    void manyBatches();
    void roundTrip_data();
    void roundTrip();
};

namespace {

QByteArray latin1(const char *text)
{
    return QByteArray(text);
}

// The findings that the fix would mend.
qint64 safeFindings(const QByteArray &document, const ReadingSelection &selection)
{
    qint64 count = 0;
    const BreakSearch search =
            findLiteralBreaks(document, selection, { false, true },
                              [&count](const Diagnostic &found) { count += found.hasSafeFix(); });
    return search.failed ? -1 : count;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Walks both documents in code units of the given width: where they differ, the original must
// hold a literal break and the fixed one its reference, else every unit must be the same.
QString differenceOutsideBreaks(const QByteArray &original, const QByteArray &fixed, int width,
                                bool bigEndian)
{
    const auto unit = [width, bigEndian](const QByteArray &bytes, qsizetype at) -> uint {
        if (at + width > bytes.size())
            return 0x110000; // past the end
        if (width == 1)
            return uchar(bytes.at(at));
        const uint first = uchar(bytes.at(at));
        const uint second = uchar(bytes.at(at + 1));
        return bigEndian ? first << 8 | second : second << 8 | first;
    };
    const auto startsWith = [&](qsizetype at, const char *reference) {
        for (qsizetype i = 0; reference[i]; ++i) {
            if (unit(fixed, at + i * width) != uint(uchar(reference[i])))
                return false;
        }
        return true;
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < original.size() || j < fixed.size()) {
        const uint before = unit(original, i);
        if (before == unit(fixed, j)) {
            i += width;
            j += width;
            continue;
        }
        const bool crLf = before == '\r' && unit(original, i + width) == '\n';
        const char *reference = before == '\t' ? "&#9;" : "&#10;";
        if ((before != '\n' && before != '\r' && before != '\t') || !startsWith(j, reference))
            return QStringLiteral("differs at byte %1 of the original").arg(i);
        i += crLf ? 2 * width : width;
        j += qsizetype(qstrlen(reference)) * width;
    }
    return QString();
}

} // namespace

void tst_Fix::fix_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("line feed") << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>")
                               << latin1("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>");
    QTest::newRow("CR LF") << latin1("<r><VALID_ELEMENT TEXT=\"a\r\nb\"/></r>")
                           << latin1("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>");
    QTest::newRow("lone CR") << latin1("<r><VALID_ELEMENT TEXT=\"a\rb\"/></r>")
                             << latin1("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>");
    QTest::newRow("tab") << latin1("<r><VALID_ELEMENT TEXT=\"a\tb\"/></r>")
                         << latin1("<r><VALID_ELEMENT TEXT=\"a&#9;b\"/></r>");
    QTest::newRow("several in one value")
            << latin1("<r><VALID_ELEMENT TEXT=\"\na\r\n\rb\t\n\"/></r>")
            << latin1("<r><VALID_ELEMENT TEXT=\"&#10;a&#10;&#10;b&#9;&#10;\"/></r>");
    QTest::newRow("both quote styles")
            << latin1("<r><VALID_ELEMENT TEXT='say \"so\"\nnow'/><INVALID_ELEMENT "
                      "TEXT=\"it's\nhere\"/></r>")
            << latin1("<r><VALID_ELEMENT TEXT='say \"so\"&#10;now'/><INVALID_ELEMENT "
                      "TEXT=\"it's&#10;here\"/></r>");
    const QByteArray untouched =
            latin1("<?xml version=\"1.0\"?>\r\n<!-- TEXT=\"a\nb\" -->\r\n<r>\r\n"
                   "  <VALID_ELEMENT ID=\"1\r\n2\" TEXT=\"a&#10;b&#13;&#9;\">text\n\ttext\r\n"
                   "<![CDATA[ TEXT=\"a\nb\" ]]><?pi TEXT=\"a\nb\"?></VALID_ELEMENT>\r\n"
                   "  <OTHER TEXT=\"a\nb\"/>\r\n</r>\r\n");
    QTest::newRow("comment, text, CDATA, PI, references, other attributes")
            << untouched << untouched;
    QTest::newRow("CR LF line ends elsewhere")
            << latin1("<r>\r\n  <VALID_ELEMENT\r\n\tTEXT=\"one\r\ntwo\"\r\n/>\r\n</r>\r\n")
            << latin1("<r>\r\n  <VALID_ELEMENT\r\n\tTEXT=\"one&#10;two\"\r\n/>\r\n</r>\r\n");
    // The fix is verified on its start tags alone, away from the declarations of their prefixes.
    QTest::newRow("prefixes declared in an ancestor")
            << latin1("<r xmlns:p=\"urn:p\"><p:VALID_ELEMENT p:ID=\"1\" TEXT=\"a\nb\"/></r>")
            << latin1("<r xmlns:p=\"urn:p\"><p:VALID_ELEMENT p:ID=\"1\" TEXT=\"a&#10;b\"/></r>");
    QTest::newRow("nested, the same attribute")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"><VALID_ELEMENT TEXT=\"c\nd\">"
                      "<VALID_ELEMENT TEXT=\"e\"/></VALID_ELEMENT></VALID_ELEMENT></r>")
            << latin1("<r><VALID_ELEMENT TEXT=\"a&#10;b\"><VALID_ELEMENT TEXT=\"c&#10;d\">"
                      "<VALID_ELEMENT TEXT=\"e\"/></VALID_ELEMENT></VALID_ELEMENT></r>");
    QTest::newRow("UTF-8 with a byte order mark")
            << latin1("\xef\xbb\xbf<r><VALID_ELEMENT TEXT=\"\xc3\xa9\n\xf0\x9f\x98\x80\"/></r>")
            << latin1("\xef\xbb\xbf<r><VALID_ELEMENT TEXT=\"\xc3\xa9&#10;\xf0\x9f\x98\x80\"/></r>");
    QTest::newRow("ISO-8859-1")
            << latin1("<?xml version='1.0' encoding='ISO-8859-1'?>\n<r><VALID_ELEMENT "
                      "TEXT=\"\xe9\n\xff\"/></r>\n")
            << latin1("<?xml version='1.0' encoding='ISO-8859-1'?>\n<r><VALID_ELEMENT "
                      "TEXT=\"\xe9&#10;\xff\"/></r>\n");
    QTest::newRow("Shift_JIS")
            << latin1("<?xml version='1.0' encoding='Shift_JIS'?><r><VALID_ELEMENT "
                      "TEXT=\"\x82\xa0\n\x82\xa2\"/></r>")
            << latin1("<?xml version='1.0' encoding='Shift_JIS'?><r><VALID_ELEMENT "
                      "TEXT=\"\x82\xa0&#10;\x82\xa2\"/></r>");
    // An encoding whose markup bytes can stand inside other characters: read decoded.
    QTest::newRow("EUC-JP") << latin1("<?xml version='1.0' encoding='EUC-JP'?><r><VALID_ELEMENT "
                                      "TEXT=\"\xa4\xa2\r\n\xa4\xa4\"/></r>")
                            << latin1("<?xml version='1.0' encoding='EUC-JP'?><r><VALID_ELEMENT "
                                      "TEXT=\"\xa4\xa2&#10;\xa4\xa4\"/></r>");
    // The first tag holds a break outside any value: the bytes are placed only for the second.
    QTest::newRow("EUC-JP, a tag broken between its attributes before")
            << latin1("<?xml version='1.0' encoding='EUC-JP'?><r\n a='\xa4\xa2'><VALID_ELEMENT "
                      "TEXT=\"\xa4\xa2\n\xa4\xa4\"/></r>")
            << latin1("<?xml version='1.0' encoding='EUC-JP'?><r\n a='\xa4\xa2'><VALID_ELEMENT "
                      "TEXT=\"\xa4\xa2&#10;\xa4\xa4\"/></r>");
    // The DTD makes the value tokenized: its breaks separate tokens, which conforming readers
    // drop; written as references they would become part of the value.
    QTest::newRow("tokenized attribute")
            << latin1("<!DOCTYPE r [<!ATTLIST VALID_ELEMENT TEXT NMTOKENS #IMPLIED>]>\n"
                      "<r><VALID_ELEMENT TEXT=\"  a\n  b\t \"/></r>")
            << latin1("<!DOCTYPE r [<!ATTLIST VALID_ELEMENT TEXT NMTOKENS #IMPLIED>]>\n"
                      "<r><VALID_ELEMENT TEXT=\"  a\n  b\t \"/></r>");
    QTest::newRow("an ID") << latin1("<!DOCTYPE r [<!ATTLIST VALID_ELEMENT TEXT ID #IMPLIED>]>\n"
                                     "<r><VALID_ELEMENT TEXT=\"\tx\"/></r>")
                           << latin1("<!DOCTYPE r [<!ATTLIST VALID_ELEMENT TEXT ID #IMPLIED>]>\n"
                                     "<r><VALID_ELEMENT TEXT=\"\tx\"/></r>");
    // The break is in the declaration, where no reference would keep it for Qt's stream
    // reader: reported, never fixed; the value's own break beside it is.
    QTest::newRow("a break from an entity, and one of the value's own elsewhere")
            << latin1("<!DOCTYPE r [<!ENTITY v \"p\nq\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&v;\"/><VALID_ELEMENT TEXT=\"a\nb\"/></r>")
            << latin1("<!DOCTYPE r [<!ENTITY v \"p\nq\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&v;\"/><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>");
    // A value with a break of its own and one from an entity: its own is written as a
    // reference, the entity's reference stays, and reads as before (its break a space).
    QTest::newRow("a value's own break beside a break from an entity")
            << latin1("<!DOCTYPE r [<!ENTITY v \"p\nq\">]>\n<r><VALID_ELEMENT "
                      "TEXT=\"1\n&v;2\"/></r>")
            << latin1("<!DOCTYPE r [<!ENTITY v \"p\nq\">]>\n<r><VALID_ELEMENT "
                      "TEXT=\"1&#10;&v;2\"/></r>");
    QTest::newRow("a break from an entity's character reference beside the value's own")
            << latin1("<!DOCTYPE r [<!ENTITY nl \"&#10;\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"a&nl;b\nc\"/></r>")
            << latin1("<!DOCTYPE r [<!ENTITY nl \"&#10;\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"a&nl;b&#10;c\"/></r>");
    // The entity's break comes through another entity, before the value's first break of its
    // own; a tab and a CR LF of the value's own stand around the references.
    QTest::newRow("breaks from nested entities between the value's own")
            << latin1("<!DOCTYPE r [<!ENTITY nl \"&#10;\"><!ENTITY w \"x&nl;\ty\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&w;\t&nl;\r\n&amp;\xc3\xa9\"/></r>")
            << latin1("<!DOCTYPE r [<!ENTITY nl \"&#10;\"><!ENTITY w \"x&nl;\ty\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&w;&#9;&nl;&#10;&amp;\xc3\xa9\"/></r>");
    // An element that a reference in content brings has its break in the declaration: reported
    // at the reference, never fixed, and no reason to refuse the fix of the file's own tags
    // around it, the element holding the reference among them.
    QTest::newRow("elements from an entity, nothing to fix")
            << latin1("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='1\n2'/>\">]>\n<r>&e;</r>")
            << latin1("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='1\n2'/>\">]>\n<r>&e;</r>");
    QTest::newRow("elements from an entity beside the file's own breaks")
            << latin1("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='1\n2'/>\">]>\n"
                      "<r>&e;<VALID_ELEMENT TEXT=\"a\nb\">&e;\n</VALID_ELEMENT>&e;"
                      "<VALID_ELEMENT TEXT=\"\t\"/></r>")
            << latin1("<!DOCTYPE r [<!ENTITY e \"<VALID_ELEMENT TEXT='1\n2'/>\">]>\n"
                      "<r>&e;<VALID_ELEMENT TEXT=\"a&#10;b\">&e;\n</VALID_ELEMENT>&e;"
                      "<VALID_ELEMENT TEXT=\"&#9;\"/></r>");
    // The simple reader reads the tag with the DTD where the tag needs it: for an entity
    // without breaks beside a value's own break.
    QTest::newRow("an entity without breaks beside the value's own break")
            << latin1("<?xml version='1.0'?><!DOCTYPE r [<!ENTITY p \"x y\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&p;&lt;\na\"/></r>")
            << latin1("<?xml version='1.0'?><!DOCTYPE r [<!ENTITY p \"x y\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"&p;&lt;&#10;a\"/></r>");
    const QString sixteen = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                           "<r><VALID_ELEMENT TEXT=\"\u00e9\r\n\u4e00\t\"/></r>");
    const QString sixteenFixed =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                           "<r><VALID_ELEMENT TEXT=\"\u00e9&#10;\u4e00&#9;\"/></r>");
    QTest::newRow("UTF-16 LE") << utf16(sixteen, false) << utf16(sixteenFixed, false);
    QTest::newRow("UTF-16 BE") << utf16(sixteen, true) << utf16(sixteenFixed, true);
    // The entity reference found in UTF-16's bytes, where the '&' is a byte of 0 and one of 0x26.
    const QString sixteenEntity = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [<!ENTITY p \"x y\">]>\n"
            "<r><VALID_ELEMENT TEXT=\"&p;&lt;\na\"/></r>");
    const QString sixteenEntityFixed = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [<!ENTITY p \"x y\">]>\n"
            "<r><VALID_ELEMENT TEXT=\"&p;&lt;&#10;a\"/></r>");
    QTest::newRow("UTF-16 LE, an entity beside the value's own break")
            << utf16(sixteenEntity, false) << utf16(sixteenEntityFixed, false);
    QTest::newRow("UTF-16 BE, an entity beside the value's own break")
            << utf16(sixteenEntity, true) << utf16(sixteenEntityFixed, true);
    // Read decoded, where 😀 is two characters of one unit: each break is placed in the bytes
    // past it.
    const QString beyondBmp =
            QStringLiteral("<r><VALID_ELEMENT TEXT=\"\U0001F600\n\U0001F600\t\"/></r>");
    const QString beyondBmpFixed =
            QStringLiteral("<r><VALID_ELEMENT TEXT=\"\U0001F600&#10;\U0001F600&#9;\"/></r>");
    QTest::newRow("UTF-32 LE") << utf32(beyondBmp, false) << utf32(beyondBmpFixed, false);
    QTest::newRow("UTF-32 BE") << utf32(beyondBmp, true) << utf32(beyondBmpFixed, true);
    // Another name of UTF-16, also read decoded: the references are written in the mark's byte
    // order, not the machine's.
    const QString ucs2 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-2\"?>"
                                        "<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>");
    const QString ucs2Fixed = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-2\"?>"
                                             "<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>");
    QTest::newRow("UTF-16 BE by another name") << utf16(ucs2, true) << utf16(ucs2Fixed, true);
    QTest::newRow("UTF-16 LE by another name") << utf16(ucs2, false) << utf16(ucs2Fixed, false);
    // The encoding that the declaration names, read past the first piece of the document that
    // the reader is given: the fix's and the search's must agree. (With a character beyond
    // ASCII, the simple reader, which guesses the encoding from the first bytes alone, reads
    // it otherwise, and the fix is refused.)
    const QByteArray longDeclaration = "<?xml version=\"1.0\"" + QByteArray(70000, ' ')
            + "encoding=\"ISO-8859-1\"?>\n<r><VALID_ELEMENT TEXT=\"e\n\"/></r>";
    QTest::newRow("a declaration longer than a piece")
            << longDeclaration << QByteArray(longDeclaration).replace("e\n", "e&#10;");
    // A value too long for the verification's readings to run side by side.
    const QByteArray longValue(17 << 20, 'x');
    QTest::newRow("a value of many megabytes")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb" + longValue + "\tc\"/></r>")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a&#10;b" + longValue + "&#9;c\"/></r>");
    // Megabytes of text after the last break: the batch's piece is too large to be kept for its
    // verifier, which goes through it as it is written.
    const QByteArray text(3 << 20, 'x');
    QTest::newRow("megabytes of text after the break")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb\"/>" + text + "</r>")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/>" + text + "</r>");
}

void tst_Fix::fix()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);

    const LintDocument file(document);
    QVERIFY(file.isValid());
    const LintRun run = runFix(file.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, expected);
    QCOMPARE(run.outcome, expected == document ? LintOutcome::Clean : LintOutcome::Found);
    QCOMPARE(readAll(file.path()), document);

    // What was fixed, the check no longer finds.
    QCOMPARE(safeFindings(run.out, {}), 0);

    // In place, the file becomes what was written out.
    const LintRun inPlace = runFix(file.path(), {}, true);
    QCOMPARE(inPlace.err, QString());
    QCOMPARE(inPlace.outcome, run.outcome);
    QCOMPARE(readAll(file.path()), expected);
}

void tst_Fix::refused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // What would keep a break in an entity, an escaped reference, Qt's stream reader rejects
    // where the entity is used: it reads the &#10; of the replacement text as an entity's name.
    QTest::newRow("an escaped reference in an entity")
            << latin1("<!DOCTYPE r [<!ENTITY nl \"&#38;#10;\">]>\n"
                      "<r><VALID_ELEMENT TEXT=\"a&nl;b\nc\"/></r>")
            << QStringLiteral("doc.xml:2:29: error: Entity '#10' not declared.\n");
    QTest::newRow("malformed") << latin1("<r>\n<VALID_ELEMENT TEXT=\"a\nb\">\n</r>\n")
                               << QStringLiteral(
                                          "doc.xml:4:4: error: Opening and ending tag mismatch.\n");
}

void tst_Fix::refused()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);

    const LintDocument file(document);
    QVERIFY(file.isValid());
    const LintRun run = runFix(file.path());
    QCOMPARE(run.outcome, LintOutcome::Error);
    QCOMPARE(run.err, expected);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(runFix(file.path(), {}, true).outcome, LintOutcome::Error);
    QCOMPARE(readAll(file.path()), document);
}

// What a wrong place of a break, or a wrong byte in the fixed document, would come to: the
// verification reads only the fixed start tags, and must still see each of these.
enum class Tampering {
    ByteOutsideBreaks,
    ByteBeforeFirstBreak,
    ByteInProlog,
    LastByte,
    LastByteMissing,
    BytesAppended,
    Reference,
    BreakInText,
    BreakBetweenAttributes,
    BreakInOtherAttribute,
    TagTakingInTheNext,
    TagCutShort,
    EditReachingTagEnd,
    EditFromTagOpening,
    WrongReplacement,
};
Q_DECLARE_METATYPE(Tampering)

void tst_Fix::verificationRefuses_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<Tampering>("tampering");
    QTest::addColumn<QString>("expected"); // how the refusal starts

    QTest::newRow("a byte changed outside the breaks")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/>text</r>") << Tampering::ByteOutsideBreaks
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("another reference")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::Reference
            << QStringLiteral("a break is not written as its reference");
    QTest::newRow("a byte before the first break")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/><VALID_ELEMENT TEXT=\"c\nd\"/></r>")
            << Tampering::ByteBeforeFirstBreak
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("a byte in the prolog")
            << latin1("<?xml version=\"1.0\"?><!-- prolog --><r><VALID_ELEMENT TEXT=\"a\nb\"/></r>")
            << Tampering::ByteInProlog
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("the last byte")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::LastByte
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("the last byte missing")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::LastByteMissing
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("bytes appended")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::BytesAppended
            << QStringLiteral("the fixed document differs from the original outside the breaks");
    QTest::newRow("a break in text")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/>\n</r>") << Tampering::BreakInText
            << QStringLiteral("a break lies outside its start tag");
    QTest::newRow("a break between attributes")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"\nID=\"1\"/></r>")
            << Tampering::BreakBetweenAttributes
            << QStringLiteral("the fixed start tags do not parse: ");
    QTest::newRow("a break in another attribute")
            << latin1("<r><VALID_ELEMENT ID=\"1\n2\" TEXT=\"a\nb\"/></r>")
            << Tampering::BreakInOtherAttribute
            << QStringLiteral("the check still finds literal breaks in the fixed document");
    QTest::newRow("a tag taking in the next")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/><x/><VALID_ELEMENT TEXT=\"c\nd\"/></r>")
            << Tampering::TagTakingInTheNext
            << QStringLiteral("the fixed start tags do not read as one element each");
    QTest::newRow("a tag cut short")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::TagCutShort
            << QStringLiteral("a fixed start tag does not end in '>'");
    // The fixed bytes are right; only the edit's extent is not: it must stay inside its tag.
    QTest::newRow("an edit reaching the tag's closing '>'")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::EditReachingTagEnd
            << QStringLiteral("a break lies outside its start tag");
    QTest::newRow("an edit from the tag's '<'")
            << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>") << Tampering::EditFromTagOpening
            << QStringLiteral("a break lies outside its start tag");
    // The edit and the fixed bytes agree, but the reference reads as another character: the
    // values differ, short, long (compared by digest) or too long to be read side by side.
    const QString wrongValue = QStringLiteral(
            "attribute TEXT of element VALID_ELEMENT would not read as written once fixed");
    QTest::newRow("a wrong replacement") << latin1("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>")
                                         << Tampering::WrongReplacement << wrongValue;
    QTest::newRow("a wrong replacement in a long value")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb" + QByteArray(2 << 20, 'x') + "\"/></r>")
            << Tampering::WrongReplacement << wrongValue;
    QTest::newRow("a wrong replacement in a value of many megabytes")
            << QByteArray("<r><VALID_ELEMENT TEXT=\"a\nb" + QByteArray(17 << 20, 'x') + "\"/></r>")
            << Tampering::WrongReplacement << wrongValue;
}

void tst_Fix::verificationRefuses()
{
    QFETCH(QByteArray, document);
    QFETCH(Tampering, tampering);
    QFETCH(QString, expected);

    const ReadingSelection selection;
    QVector<Diagnostic> found;
    const BreakSearch search =
            findLiteralBreaks(document, selection, { false, true },
                              [&found](const Diagnostic &diagnostic) { found.append(diagnostic); });
    QVERIFY2(!search.failed, qPrintable(search.error.message()));
    QVERIFY(!found.isEmpty());
    QCOMPARE(
            verifyFix(document, applySafeEdits(document, found), found, search.encoding, selection),
            QString());

    Diagnostic &first = found.first();
    TextEdit &firstEdit = first.fix.edits.first();
    // Moves the first break to the line feed at or after from.
    const auto moveBreak = [&](int from) {
        first.byteOffset = firstEdit.byteOffset = document.indexOf('\n', from);
        first.byteLength = firstEdit.byteLength = 1;
    };
    switch (tampering) {
    case Tampering::ByteOutsideBreaks:
    case Tampering::ByteBeforeFirstBreak:
    case Tampering::ByteInProlog:
    case Tampering::LastByte:
    case Tampering::LastByteMissing:
    case Tampering::BytesAppended:
    case Tampering::Reference:
        break;
    case Tampering::BreakInText:
        moveBreak(document.indexOf("/>"));
        break;
    case Tampering::BreakBetweenAttributes: {
        Diagnostic between = first;
        between.byteOffset = document.indexOf('\n', int(first.byteOffset) + 1);
        between.fix.edits.first().byteOffset = between.byteOffset;
        found.insert(1, between);
        break;
    }
    case Tampering::BreakInOtherAttribute:
        moveBreak(0);
        break;
    case Tampering::TagTakingInTheNext:
        first.contextLength += qstrlen("<x/>");
        break;
    case Tampering::TagCutShort:
        first.contextLength -= 1;
        break;
    case Tampering::EditReachingTagEnd: {
        const qint64 tagEnd = first.contextOffset + first.contextLength;
        firstEdit.replacement +=
                document.mid(int(firstEdit.byteOffset + firstEdit.byteLength),
                             int(tagEnd - firstEdit.byteOffset - firstEdit.byteLength));
        firstEdit.byteLength = tagEnd - firstEdit.byteOffset;
        break;
    }
    case Tampering::WrongReplacement:
        firstEdit.replacement = "&#13;";
        break;
    case Tampering::EditFromTagOpening:
        firstEdit.replacement.prepend(document.mid(
                int(first.contextOffset), int(firstEdit.byteOffset - first.contextOffset)));
        firstEdit.byteLength += firstEdit.byteOffset - first.contextOffset;
        firstEdit.byteOffset = first.contextOffset;
        break;
    }
    QByteArray fixed = applySafeEdits(document, found);
    switch (tampering) {
    case Tampering::ByteOutsideBreaks:
        fixed[fixed.indexOf("text")] = 'T';
        break;
    case Tampering::ByteBeforeFirstBreak:
        fixed[fixed.indexOf("<VALID_ELEMENT") + 1] = 'v';
        break;
    case Tampering::ByteInProlog:
        fixed[fixed.indexOf("prolog")] = 'P';
        break;
    case Tampering::LastByte:
        fixed[fixed.size() - 1] = ' ';
        break;
    case Tampering::LastByteMissing:
        fixed.chop(1);
        break;
    case Tampering::BytesAppended:
        fixed.append("<!-- after -->");
        break;
    case Tampering::Reference:
        fixed.replace("&#10;", "&#13;");
        break;
    default:
        break;
    }

    const QString refusal = verifyFix(document, fixed, found, search.encoding, selection);
    QVERIFY2(refusal.startsWith(expected), qPrintable(refusal));
}

void tst_Fix::inPlaceKeepsPermissions()
{
    const LintDocument file("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>");
    QVERIFY(file.isValid());
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(file.path(), permissions));

    const LintRun run = runFix(file.path(), {}, true);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.outcome, LintOutcome::Found);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(readAll(file.path()), QByteArray("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>"));
    const QFileDevice::Permissions userView =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(file.path()).permissions() & ~userView, permissions);
    // No temporary file is left behind.
    QCOMPARE(QDir(file.folder()).entryList(QDir::Files | QDir::Hidden), QStringList { "doc.xml" });
}

void tst_Fix::inPlaceReadOnlyFolder()
{
    const QByteArray document("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>");
    const LintDocument file(document);
    QVERIFY(file.isValid());
    // Permissions do not hold back root: an immutable folder does.
    const bool root = geteuid() == 0;
    if (root) {
        if (QStandardPaths::findExecutable(QStringLiteral("chattr")).isEmpty()
            || runCommand(QStringLiteral("chattr"), { "+i", file.folder() }).status != 0)
            QSKIP("running as root, and chattr cannot make the folder immutable");
    } else {
        QVERIFY(QFile::setPermissions(file.folder(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const LintRun run = runFix(file.path(), {}, true);
    if (root)
        runCommand(QStringLiteral("chattr"), { "-i", file.folder() });
    else
        QFile::setPermissions(file.folder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);

    QCOMPARE(run.outcome, LintOutcome::Error);
    QVERIFY2(run.err.startsWith(QLatin1String("xmllinebreaks-compare: doc.xml: cannot write ")),
             qPrintable(run.err));
    QCOMPARE(readAll(file.path()), document);
}

void tst_Fix::inPlaceMalformed()
{
    const QByteArray document("<r><VALID_ELEMENT TEXT=\"a\nb\"></r>");
    const LintDocument file(document);
    QVERIFY(file.isValid());
    const QDateTime modified = QFileInfo(file.path()).lastModified();
    const LintRun run = runFix(file.path(), {}, true);
    QCOMPARE(run.outcome, LintOutcome::Error);
    QCOMPARE(run.err, QStringLiteral("doc.xml:2:7: error: Opening and ending tag mismatch.\n"));
    QCOMPARE(readAll(file.path()), document);
    QCOMPARE(QFileInfo(file.path()).lastModified(), modified);
}

void tst_Fix::inPlaceNothingToFix()
{
    const LintDocument file("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/><OTHER TEXT=\"a\nb\"/></r>");
    QVERIFY(file.isValid());
    // Far in the past, so that any rewrite would show.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    {
        QFile touched(file.path());
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QFileInfo before(file.path());
    const LintRun run = runFix(file.path(), {}, true);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.outcome, LintOutcome::Clean);
    const QFileInfo after(file.path());
    QCOMPARE(after.lastModified(), before.lastModified());
    QCOMPARE(after.lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
}

// Every document of the W3C suite that the stream reader reads: fixed with every attribute
// chosen, the check finds nothing more, and only the breaks changed.
// Past a batch's bound of findings the fix goes on in another batch, verified on its own: the
// whole comes out as one fix, and a refusal in a late batch leaves nothing written. From a
// megabyte (handOffFromBytes in lint/breakfinder.cpp) the tags are read on a second thread, which
// hands the findings to the batches: there, other markup (another element's break among it)
// stands between the chosen tags, and the batches' verifiers run side by side, several at once.
void tst_Fix::manyBatches_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("fixedValue");
    QTest::addColumn<int>("elements");
    QTest::addColumn<QByteArray>("between");
    QTest::addColumn<bool>("pastAMegabyte");
    QTest::addColumn<bool>("refusedAtTheEnd");
    QTest::addColumn<bool>("inPlace");

    // Some fifteen batches of findings either way. Past a megabyte, fewer tags with more
    // findings each: a sanitizer's check of the search back to each tag's '<' grows with the
    // document, and more tags would make the row slow there for nothing.
    const QByteArray two("a\nb\tc");
    const QByteArray twoFixed("a&#10;b&#9;c");
    const QByteArray five("a\nb\tc\r\nd\ne\tf");
    const QByteArray fiveFixed("a&#10;b&#9;c&#10;d&#10;e&#9;f");
    const QByteArray none;
    const QByteArray other("<OTHER_ELEMENT TEXT=\"x\ny\"/>\n<!-- a\nb -->\ntext between\n");
    QTest::newRow("to the output") << two << twoFixed << 30000 << none << false << false << false;
    QTest::newRow("in place") << two << twoFixed << 30000 << none << false << false << true;
    QTest::newRow("refused at the end, to the output")
            << two << twoFixed << 30000 << none << false << true << false;
    QTest::newRow("refused at the end, in place")
            << two << twoFixed << 30000 << none << false << true << true;
    QTest::newRow("past a megabyte, to the output")
            << five << fiveFixed << 13000 << other << true << false << false;
    QTest::newRow("past a megabyte, in place")
            << five << fiveFixed << 13000 << other << true << false << true;
    QTest::newRow("past a megabyte, refused at the end, in place")
            << five << fiveFixed << 13000 << other << true << true << true;
    // A batch closes only between tags: one tag's findings past the bound stay in one batch.
    QTest::newRow("one tag past a batch's bound")
            << QByteArray("a\n").repeated(5000) << QByteArray("a&#10;").repeated(5000) << 1 << none
            << false << false << false;
}

void tst_Fix::manyBatches()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, fixedValue);
    QFETCH(int, elements);
    QFETCH(QByteArray, between);
    QFETCH(bool, pastAMegabyte);
    QFETCH(bool, refusedAtTheEnd);
    QFETCH(bool, inPlace);

    QByteArray document("<!DOCTYPE r [<!ENTITY nl \"&#10;\">]>\n<r>\n");
    QByteArray expected = document;
    for (int i = 0; i < elements; ++i) {
        document += "<VALID_ELEMENT TEXT=\"" + value + "\"/>\n" + between;
        expected += "<VALID_ELEMENT TEXT=\"" + fixedValue + "\"/>\n" + between;
    }
    // An attribute name that Qt's stream reader takes and its simple reader does not (one that
    // begins with U+2070): that tag cannot be vouched for.
    const QByteArray last = refusedAtTheEnd
            ? "<VALID_ELEMENT TEXT=\"&nl;x\ny\" \xe2\x81\xb0=\"\"/>\n</r>\n"
            : "<VALID_ELEMENT TEXT=\"x\ny\"/>\n</r>\n";
    document += last;
    expected += refusedAtTheEnd ? last : QByteArray("<VALID_ELEMENT TEXT=\"x&#10;y\"/>\n</r>\n");
    QCOMPARE(document.size() >= (1 << 20), pastAMegabyte);

    const LintDocument file(document);
    QVERIFY(file.isValid());
    const LintRun run = runFix(file.path(), {}, inPlace);
    if (refusedAtTheEnd) {
        QCOMPARE(run.outcome, LintOutcome::Error);
        QVERIFY2(run.err.startsWith(QStringLiteral("xmllinebreaks-compare: doc.xml: not fixed: "
                                                   "the simple reader cannot read the document")),
                 qPrintable(run.err));
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(readAll(file.path()), document);
        QCOMPARE(QDir(file.folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList { "doc.xml" });
        return;
    }
    QCOMPARE(run.err, QString());
    QCOMPARE(run.outcome, LintOutcome::Found);
    const QByteArray fixed = inPlace ? readAll(file.path()) : run.out;
    QCOMPARE(fixed, expected);

    // What was fixed, the check no longer finds.
    const LintDocument fixedFile(fixed);
    QVERIFY(fixedFile.isValid());
    const LintRun check = runCheck(fixedFile.path());
    QCOMPARE(check.err, QString());
    QCOMPARE(check.out, QByteArray());
    QCOMPARE(check.outcome, LintOutcome::Clean);
}

void tst_Fix::roundTrip_data()
{
    REQUIRE_CONFORMANCE_SUITE();
    ConformanceSuite::addRows();
}

void tst_Fix::roundTrip()
{
    QFETCH(QString, path);

    ReadingSelection all;
    all.allElements = true;
    all.allAttributes = true;
    const QByteArray original = readAll(path);
    const BreakSearch search =
            findLiteralBreaks(original, all, { false, true }, [](const Diagnostic &) {});
    if (search.failed && search.error.lineNumber > 0)
        QSKIP("not well-formed for the stream reader");
    QVERIFY2(!search.failed, qPrintable(search.error.message()));
    const qint64 breaks = safeFindings(original, all);

    const LintRun run = runFix(path, all);
    QVERIFY2(run.outcome != LintOutcome::Error, qPrintable(run.err));
    QCOMPARE(run.outcome, breaks == 0 ? LintOutcome::Clean : LintOutcome::Found);

    // What is left is what no reference in the value can mend: breaks from entities.
    QCOMPARE(safeFindings(run.out, all), 0);

    const DocumentEncoding::Units units = search.encoding.units();
    const bool sixteen = units == DocumentEncoding::Units::Utf16LittleEndian
            || units == DocumentEncoding::Units::Utf16BigEndian;
    const QString difference = differenceOutsideBreaks(
            original, run.out, sixteen ? 2 : 1, units == DocumentEncoding::Units::Utf16BigEndian);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(tst_Fix)
#include "tst_fix.moc"
