/*
 * Checks the rewrite and the reading built on it with a table each. preprocessedText() compares
 * the string that preprocessXML() returns, then holds literalRewriteTextValueLineFeeds() to the
 * same expected text, so both implementations must agree on each row. reading() runs
 * readPreprocessedXML() and compares its messages. The rewrite works on raw characters, not on
 * parsed XML: it also acts in comments and character data, and several rows pin down what this
 * does to the markup around it.
 */
#include "expectedlines.h"
#include "literalrewrite.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QtTest>

// The reading that rewrites line feeds inside TEXT values in the raw text, then scans it.
class tst_PreprocessReading : public QObject
{
    Q_OBJECT

private slots:
    void preprocessedText_data();
    void preprocessedText();
    void reading_data();
    void reading();
};

namespace {

using ExpectedLines::streamError;

// Starts each expected list in reading_data() except for a file that gives no text and for one
// that cannot be opened.
const QString header = ExpectedLines::header(Reading::Preprocessed);

QString line(const char *name, const char *value)
{
    return ExpectedLines::report(Reading::Preprocessed, name, value);
}

} // namespace

// The document holds the bytes on disk; the expected text is what remains after text mode, UTF-8
// decoding and the rewrite.
void tst_PreprocessReading::preprocessedText_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("double quotes") << QByteArray("<V TEXT=\"a\nb\"/>") << QStringLiteral("<V TEXT=\"a&#xA;b\"/>");
    QTest::newRow("apostrophes") << QByteArray("<V TEXT='a\nb'/>") << QStringLiteral("<V TEXT='a&#xA;b'/>");
    // Each line feed is replaced by itself and adds four characters, so two become ten characters.
    QTest::newRow("several in a row") << QByteArray("<V TEXT=\"\n\n\"/>") << QStringLiteral("<V TEXT=\"&#xA;&#xA;\"/>");
    QTest::newRow("no line feed") << QByteArray("<V TEXT=\"a b\"/>\n") << QStringLiteral("<V TEXT=\"a b\"/>\n");
    // Line feeds between tags, before the attribute and after its closing quote are left alone;
    // only the one between the quotes changes.
    QTest::newRow("line feeds outside values stay") << QByteArray("<R>\n<V\nTEXT=\"a\nb\"\n/>\n</R>") << QStringLiteral("<R>\n<V\nTEXT=\"a&#xA;b\"\n/>\n</R>");
    // Text mode drops every carriage return before the rewrite sees the text.
    QTest::newRow("CR LF and lone CR") << QByteArray("<V TEXT=\"a\r\nb\rc\"/>\r\n") << QStringLiteral("<V TEXT=\"a&#xA;bc\"/>\n");
    QTest::newRow("tab stays") << QByteArray("<V TEXT=\"a\tb\"/>") << QStringLiteral("<V TEXT=\"a\tb\"/>");
    // The ampersand of an existing reference is not escaped again.
    QTest::newRow("reference already there") << QByteArray("<V TEXT=\"a&#xA;b\"/>") << QStringLiteral("<V TEXT=\"a&#xA;b\"/>");
    // A match runs to the next quote of either kind. Here it ends at the double quote, so the line
    // feed after b lies outside it and stays.
    QTest::newRow("other quote ends the value") << QByteArray("<V TEXT='a\n\"b\n'/>") << QStringLiteral("<V TEXT='a&#xA;\"b\n'/>");
    // TEXT, the equals sign and the quote must be adjacent. XML allows white space around the
    // sign, but such a value is not rewritten.
    QTest::newRow("space before equals sign") << QByteArray("<V TEXT =\"a\nb\"/>") << QStringLiteral("<V TEXT =\"a\nb\"/>");
    QTest::newRow("space after equals sign") << QByteArray("<V TEXT= \"a\nb\"/>") << QStringLiteral("<V TEXT= \"a\nb\"/>");
    QTest::newRow("lower-case name") << QByteArray("<V text=\"a\nb\"/>") << QStringLiteral("<V text=\"a\nb\"/>");
    // Nothing is required before TEXT, so the end of MYTEXT matches too.
    QTest::newRow("end of a longer name") << QByteArray("<V MYTEXT=\"a\nb\"/>") << QStringLiteral("<V MYTEXT=\"a&#xA;b\"/>");
    // The match starts inside the value of A and ends at its apostrophe, with no line feed in
    // between; B is not preceded by TEXT= and stays.
    QTest::newRow("inside another value") << QByteArray("<V A='TEXT=\"' B=\"x\ny\"/>") << QStringLiteral("<V A='TEXT=\"' B=\"x\ny\"/>");
    // The match opens in the comment and closes at the opening quote of the real attribute. Its
    // line feed is rewritten, and the search resumes behind that quote, where no TEXT= is left, so
    // the one between x and y stays.
    QTest::newRow("in a comment, across markup")
            << QByteArray("<!-- TEXT=\"\n--><V TEXT=\"x\ny\"/>")
            << QStringLiteral("<!-- TEXT=\"&#xA;--><V TEXT=\"x\ny\"/>");
    QTest::newRow("in character data") << QByteArray("<R>TEXT='\n'</R>") << QStringLiteral("<R>TEXT='&#xA;'</R>");
    // Both matches are the same text, so a replacement by text reaches both at once; dealing with
    // the second match must not change the result again.
    QTest::newRow("identical attributes")
            << QByteArray("<R><V TEXT=\"a\nb\"/><V TEXT=\"a\nb\"/></R>")
            << QStringLiteral("<R><V TEXT=\"a&#xA;b\"/><V TEXT=\"a&#xA;b\"/></R>");
    // The matched text also stands where no match is: inside a comment after it.
    QTest::newRow("same text in a comment later")
            << QByteArray("<V TEXT=\"a\nb\"/><!-- TEXT=\"a\nb\" -->")
            << QStringLiteral("<V TEXT=\"a&#xA;b\"/><!-- TEXT=\"a&#xA;b\" -->");
    // Overlapping occurrences of one matched text: one replace takes only the first.
    QTest::newRow("overlapping occurrences")
            << QByteArray("TEXT='\nTEXT='\nTEXT='")
            << QStringLiteral("TEXT='&#xA;TEXT='\nTEXT='");
    // Without a closing quote there is no match, so a value that is broken off stays as it is.
    QTest::newRow("no closing quote") << QByteArray("<V TEXT=\"a\nb") << QStringLiteral("<V TEXT=\"a\nb");
    // The length is passed because the constructor would otherwise stop at the NUL: 15 bytes, the
    // NUL and 15 more make 31.
    QTest::newRow("NUL ends the text") << QByteArray("<V TEXT=\"a\nb\"/>\0<V TEXT=\"c\nd\"/>", 31) << QStringLiteral("<V TEXT=\"a&#xA;b\"/>");
    QTest::newRow("NUL first") << QByteArray("\0<V/>", 5) << QString();
    // QCOMPARE takes a null and an empty QString as equal, so these rows do not tell them apart.
    QTest::newRow("empty file") << QByteArray() << QString();
    // The two bytes are one character in UTF-8, but would be two if the declared ISO-8859-1 were
    // followed.
    QTest::newRow("encoding declaration ignored")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><V TEXT=\"\xC3\xA9\"/>")
            << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><V TEXT=\"\xC3\xA9\"/>");
    QTest::newRow("invalid UTF-8") << QByteArray("<V TEXT=\"\xFF\"/>") << QStringLiteral("<V TEXT=\"") + QChar(QChar::ReplacementCharacter) + QStringLiteral("\"/>");
    // clang-format on
}

void tst_PreprocessReading::preprocessedText()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    const QString text = preprocessXML(file.path());
    QCOMPARE(text, expected);
    // Preprocessing by itself writes nothing; the header belongs to the reading.
    QCOMPARE(recorder.texts(), QStringList());
    // The rule written out literally gives the same text from what the file's text mode
    // reads: no carriage returns, nothing from the first NUL on.
    QString textAsRead = QString::fromUtf8(document.constData());
    // Removes each carriage return, not just those before a line feed: a, CR, LF, b, CR, c becomes
    // a, LF, b, c.
    textAsRead.remove(QLatin1Char('\r'));
    QCOMPARE(literalRewriteTextValueLineFeeds(textAsRead), expected);
}

void tst_PreprocessReading::reading_data()
{
    QTest::addColumn<TestDocument::Kind>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const TestDocument::Kind file = TestDocument::File;
    // clang-format off
    QTest::newRow("line feeds kept")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"a\nb\n\nc\"/><INVALID_ELEMENT TEXT='d\ne'/></R>")
            << QStringList { header, line("VALID_ELEMENT", "a\\nb\\n\\nc"), line("INVALID_ELEMENT", "d\\ne") };
    // Text mode drops both literal carriage returns, which joins b and c; the line feed is
    // rewritten and kept, and &#13; becomes a carriage return only in the parser.
    QTest::newRow("CR LF, lone CR, CR reference")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\r\nb\rc&#13;d\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\nbc\\rd") };
    // The rewrite leaves tabs alone, so attribute-value normalisation turns this one into a space.
    QTest::newRow("tab becomes a space")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"a\tb\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b") };
    QTest::newRow("no line feed")
            << file << QByteArray("<VALID_ELEMENT TEXT=\"plain\"/>")
            << QStringList { header, line("VALID_ELEMENT", "plain") };
    // The match ends at the first double quote: the first line feed is kept as a reference, the
    // second stays literal and is normalised to a space.
    QTest::newRow("line feed after the other quote")
            << file << QByteArray("<VALID_ELEMENT TEXT='a\n\"b\"\nc'/>")
            << QStringList { header, line("VALID_ELEMENT", "a\\n\\\"b\\\" c") };
    QTest::newRow("not matched with a space")
            << file << QByteArray("<VALID_ELEMENT TEXT = \"a\nb\"/>")
            << QStringList { header, line("VALID_ELEMENT", "a b") };
    // The match runs from the comment to the opening quote of the real value and takes in the line
    // feed after the element name. That becomes &#xA; inside the tag, where the parser expects
    // white space, '/' or '>'.
    QTest::newRow("match in a comment breaks the markup")
            << file << QByteArray("<R><!-- TEXT=\" --><VALID_ELEMENT\nTEXT=\"a\nb\"/></R>")
            << QStringList { header, streamError("Expected '>' or '/', but got '&'.") };
    // The same kind of match, but with no line feed in it, so the markup survives. The real value
    // is not matched any more and its line feed becomes a space.
    QTest::newRow("match in a comment swallows the real value")
            << file << QByteArray("<R><!-- TEXT=' --><VALID_ELEMENT TEXT='a\nb'/></R>")
            << QStringList { header, line("VALID_ELEMENT", "a b") };
    // The text ends at the NUL, so the root element is never closed and the second element is not
    // seen.
    QTest::newRow("NUL later in the file")
            << file << QByteArray("<R><VALID_ELEMENT TEXT=\"1\"/>\0<VALID_ELEMENT TEXT=\"2\"/></R>", 56)
            << QStringList { header, line("VALID_ELEMENT", "1"), streamError("Premature end of document.") };
    QTest::newRow("encoding declaration has no effect")
            << file << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><VALID_ELEMENT TEXT=\"\xC3\xA9\"/>")
            << QStringList { header, line("VALID_ELEMENT", "\xC3\xA9") };
    // No text means no messages at all, not even the header, whereas the plain reading reports a
    // premature end for such a file.
    QTest::newRow("empty file") << file << QByteArray() << QStringList();
    QTest::newRow("NUL first") << file << QByteArray("\0<VALID_ELEMENT/>", 17) << QStringList();
    // The local name is compared, whatever the prefix.
    QTest::newRow("prefixed elements, local name")
            << file << QByteArray("<R xmlns:n=\"urn:n\"><n:VALID_ELEMENT TEXT=\"v\nw\"/><n:INVALID_ELEMENT TEXT=\"i\"/></R>")
            << QStringList { header, line("VALID_ELEMENT", "v\\nw"), line("INVALID_ELEMENT", "i") };
    // A file that cannot be opened is reported, which sets it apart from an empty one.
    QTest::newRow("missing file")
            << TestDocument::Missing << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Preprocessed) };
    QTest::newRow("directory in its place")
            << TestDocument::Directory << QByteArray()
            << QStringList { ExpectedLines::openFailure(Reading::Preprocessed) };
    // clang-format on
}

void tst_PreprocessReading::reading()
{
    QFETCH(TestDocument::Kind, kind);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(kind, document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    readPreprocessedXML(file.path());
    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_PreprocessReading)
#include "tst_preprocessreading.moc"
