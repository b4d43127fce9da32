/*
 * Runs parseWithQXmlStreamReader() on one small document per table row and compares everything it
 * writes with an expected list. Qt Test calls reading_data() first to fill the table, then
 * reading() once for each row, which creates the document, starts recording, runs the reading and
 * compares. The whole list is compared in order, so a missing, extra or swapped line fails the
 * row. The ExpectedLines helpers supply the fixed wording, which leaves only names, values and
 * error texts in the rows.
 */
#include "expectedlines.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QtTest>

// The plain stream-reader reading: which start tags it reports, with which value, and what it
// writes for documents that cannot be read or opened.
class tst_PlainReading : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with reading() by the _data suffix alone, so the two must be renamed
    // together.
    void reading_data();
    void reading();
};

namespace {

using ExpectedLines::streamError;

// Built during static initialisation, before main() runs, so ExpectedLines::header() must not rely
// on a global object of another source file that may not be initialised yet.
const QString header = ExpectedLines::header(Reading::Plain);

// The value is given as the message shows it, escapes included: a line feed in the attribute is a
// backslash and an n here.
QString line(const char *name, const char *value)
{
    return ExpectedLines::report(Reading::Plain, name, value);
}

} // namespace

// Each row must stream its cells in the order and with the exact types of the columns; Qt Test
// checks this at run time, not the compiler.
void tst_PlainReading::reading_data()
{
    QTest::addColumn<TestDocument::Kind>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    // The last two rows use another kind and leave the document empty.
    const TestDocument::Kind file = TestDocument::File;
    // clang-format off
    QTest::newRow("no matching element")
            << file << QByteArray("<ROOT><OTHER TEXT=\"x\"/>text</ROOT>")
            << QStringList { header };
    QTest::newRow("root element matches")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"root\"/>")
            << QStringList { header, line("VALID_ELEMENT", "root") };
    // An empty-element tag and a start tag with its own end tag give one line each; the end tag
    // adds none.
    QTest::newRow("both names, document order")
            << file << QByteArray("<R><INVALID_ELEMENT TEXT=\"1\"/><VALID_ELEMENT TEXT=\"2\"></VALID_ELEMENT><INVALID_ELEMENT TEXT=\"3\"/></R>")
            << QStringList { header, line("INVALID_ELEMENT", "1"), line("VALID_ELEMENT", "2"), line("INVALID_ELEMENT", "3") };
    // An element is reported at its start tag, before its content is read, so the outer one comes
    // first.
    QTest::newRow("nested, outer first")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"outer\"><R><INVALID_ELEMENT TEXT=\"inner\"/></R></VALID_ELEMENT>")
            << QStringList { header, line("VALID_ELEMENT", "outer"), line("INVALID_ELEMENT", "inner") };
    // Names are compared case-sensitively. A document without a match still gives the header.
    QTest::newRow("other letter case")
            << file << QByteArray("<R><valid_element TEXT=\"a\"/><Invalid_Element TEXT=\"b\"/></R>")
            << QStringList { header };
    // The whole name must be equal: a prefix or substring test would wrongly accept some of these,
    // and would also find VALID_ELEMENT inside INVALID_ELEMENT.
    QTest::newRow("longer or shorter names")
            << file << QByteArray("<R><VALID_ELEMENTS TEXT=\"a\"/><XVALID_ELEMENT TEXT=\"b\"/><VALID_ELEMEN TEXT=\"c\"/><INVALID TEXT=\"d\"/></R>")
            << QStringList { header };
    // The local name is compared, whatever the prefix.
    QTest::newRow("prefixed elements, local name")
            << file << QByteArray("<R xmlns:n=\"urn:n\"><n:VALID_ELEMENT TEXT=\"v\"/><n:INVALID_ELEMENT TEXT=\"i\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "v"), line("INVALID_ELEMENT", "i") };
    QTest::newRow("default namespace")
            << file << QByteArray("<R xmlns=\"urn:d\"><INVALID_ELEMENT TEXT=\"d\"/></R>")
            << QStringList { header, line("INVALID_ELEMENT", "d") };
    QTest::newRow("several attributes")
            << file << QByteArray("<R><VALID_ELEMENT A=\"1\" TEXT=\"middle\" B=\"2\"/><VALID_ELEMENT TEXT=\"first\" Z=\"z\"/><VALID_ELEMENT Z=\"z\" TEXT=\"last\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "middle"), line("VALID_ELEMENT", "first"), line("VALID_ELEMENT", "last") };
    // A missing attribute does not suppress the line; it gives an empty value, the same output as
    // TEXT="" in the next row.
    QTest::newRow("no TEXT attribute")
            << file << QByteArray("<R><VALID_ELEMENT/><INVALID_ELEMENT OTHER=\"x\"></INVALID_ELEMENT></R>")
            << QStringList { header, line("VALID_ELEMENT", ""), line("INVALID_ELEMENT", "") };
    QTest::newRow("empty TEXT attribute")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"\"/>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    QTest::newRow("TEXT in other letter case")
            << file << QByteArray("<VALID_ELEMENT Text=\"x\" text=\"y\"/>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    // Unlike element names, the attribute name is not matched by its local part: n:TEXT is not
    // TEXT, so the value is empty.
    QTest::newRow("prefixed TEXT")
            << file << QByteArray("<VALID_ELEMENT xmlns:n=\"urn:n\" n:TEXT=\"x\"/>")
            << QStringList { header, line("VALID_ELEMENT", "") };
    QTest::newRow("apostrophes")
            << file << QByteArray("<VALID_ELEMENT TEXT='single'/>")
            << QStringList { header, line("VALID_ELEMENT", "single") };
    // XML attribute-value normalisation makes literal white space spaces; before that, the
    // file's text mode drops every carriage return, a lone one too.
    QTest::newRow("literal line breaks and tab")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\nb\r\nc\rd\te\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b cd e") };
    // Characters given by reference are exempt from normalisation, and text mode sees only the
    // reference, not a carriage return. So &#xD;&#xa; arrives as both characters, where a literal
    // CR LF ends up as one space.
    QTest::newRow("references to line breaks and tab")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a&#10;b&#xD;&#xa;c&#9;d\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\nb\\r\\nc\\td") };
    // None of these is a start tag, not even the processing instruction whose target is
    // VALID_ELEMENT.
    QTest::newRow("comments, CDATA and processing instructions")
            << file << QByteArray("<R><!-- <VALID_ELEMENT TEXT=\"c\"/> --><![CDATA[<VALID_ELEMENT TEXT=\"d\"/>]]><?VALID_ELEMENT TEXT=\"p\"?></R>")
            << QStringList { header };
    QTest::newRow("internal entity in the value")
            << file << QByteArray("<!DOCTYPE R [<!ENTITY e \"entity text\">]><R><VALID_ELEMENT TEXT=\"&e;\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "entity text") };
    // Qt's stream reader does not expand a character reference that an entity's replacement
    // text holds (&#38;#10; declares "&#10;"); it takes it for an entity named "#10".
    QTest::newRow("character reference inside an entity")
            << file << QByteArray("<!DOCTYPE R [<!ENTITY e \"a&#38;#10;b\">]><R><VALID_ELEMENT TEXT=\"&e;\"/></R>")
            << QStringList { header, streamError("Entity '#10' not declared.") };
    // An empty file opens normally, so the header comes before the parse error, unlike the open
    // failures below.
    QTest::newRow("zero-length file")
            << file << QByteArray()
            << QStringList { header, streamError("Premature end of document.") };
    // Lines are written while reading, so the first two stay. The third tag ends inside its value
    // and is not reported, not even with the partial "3".
    QTest::newRow("broken off after two elements")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"1\"/><INVALID_ELEMENT TEXT=\"2\"/><VALID_ELEMENT TEXT=\"3")
            << QStringList { header, line("VALID_ELEMENT", "1"), line("INVALID_ELEMENT", "2"), streamError("Premature end of document.") };
    // The error arises at </R>, after the start tag with "1" was reported; nothing behind it is
    // read, so "2" does not appear.
    QTest::newRow("mismatched tag after an element")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"1\"></R><VALID_ELEMENT TEXT=\"2\"/>")
            << QStringList { header, line("VALID_ELEMENT", "1"), streamError("Opening and ending tag mismatch.") };
    QTest::newRow("not XML")
            << file << QByteArray("just text")
            << QStringList { header, streamError("Start tag expected.") };
    QTest::newRow("undeclared entity")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"&nope;\"/>")
            << QStringList { header, streamError("Entity 'nope' not declared.") };
    // When opening fails, the failure line is the only output, without a header.
    QTest::newRow("missing file")
            << TestDocument::Missing << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Plain) };
    QTest::newRow("directory in its place")
            << TestDocument::Directory << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Plain) };
    // clang-format on
}

void tst_PlainReading::reading()
{
    QFETCH(TestDocument::Kind, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(kind, document);
    // Ends the row here if the set-up failed, so that a document that could not be created is not
    // mistaken for a failure of the reading.
    QVERIFY(file.isValid());
    // Created after the set-up and right before the reading, so that the list holds the reading's
    // messages only.
    MessageRecorder recorder;
    parseWithQXmlStreamReader(file.path());
    QCOMPARE(recorder.texts(), expected);
}

// Runs with a QCoreApplication, so no display is needed. The class is defined in a .cpp file,
// which is why the moc output is included after it.
QTEST_GUILESS_MAIN(tst_PlainReading)
#include "tst_plainreading.moc"
