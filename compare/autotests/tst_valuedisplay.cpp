/*
 * Pins down three ways of escaping text against tables of exact results. displayValue() escapes a
 * value and cuts it to a width around a focus, shownText() escapes a name without cutting it, and
 * escapeForTerminals() rewrites the bytes of a JSON text in place. They do not share one set of
 * characters: private use and unassigned ones are written as units in a value but stay as they are
 * in a name. A change to what is escaped therefore has to be checked against the rows of each.
 */
#include "core/showntext.h"
#include "output/valuedisplay.h"
#include "terminalcolumns.h"

#include <QtTest>

using namespace XmlLineBreaks;

// How the table shows a value on one line, and where it cuts one: around the place where it
// differs, never inside an escape or a grapheme cluster, within its width in terminal columns.
// And how every output shows a name or a message, and what the JSON outputs escape.
class tst_ValueDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Values are the only texts here with a width; the other two pairs compare escaping alone.
    void display_data();
    void display();
    void shownNames_data();
    void shownNames();
    void inertJson_data();
    void inertJson();
};

void tst_ValueDisplay::display_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    // An index into the value's UTF-16 units, before escaping, not a column. It may equal the
    // value's length, as in "focus at the end".
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("shortened");

    // Taken from the code under test, so the rows hold for any mark that takes one column.
    const QString mark = QString(shortenedMark());
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("plain") << QStringLiteral("abc") << 10 << 0 << QStringLiteral("abc") << false;
    QTest::newRow("breaks and tab") << QStringLiteral("a\nb\r\nc\td") << 20 << 0
                                    << QStringLiteral("a\\nb\\r\\nc\\td") << false;
    // Backslashes are doubled, so a value with a backslash and an "n" does not look like one with
    // a line break.
    QTest::newRow("backslash") << QStringLiteral("a\\n") << 10 << 0 << QStringLiteral("a\\\\n")
                               << false;
    QTest::newRow("control characters")
            << QStringLiteral("\x01\x7f") << 20 << 0 << QStringLiteral("\\u0001\\u007f") << false;
    // What GitHub's runner would take for a workflow command, in a line of a step's log.
    QTest::newRow("an old workflow command") << QStringLiteral("x##[error]y") << 20 << 0
                                             << QStringLiteral("x##\\u005berror]y") << false;
    // Only the "::" that begins the text after its spaces is broken up, and one escaped colon is
    // enough for that. The later ones stay readable.
    QTest::newRow("a workflow command after spaces")
            << QStringLiteral(" ::error::y ::z") << 20 << 0
            << QStringLiteral(" \\u003a:error::y ::z") << false;
    QTest::newRow("a wide value with a workflow command")
            << QString::fromUtf8("日##[x") << 20 << 0 << QString::fromUtf8("日##\\u005bx") << false;
    // What shows nothing, or nothing to tell it from another, is written as its units.
    QTest::newRow("zero width space and byte order mark")
            << QStringLiteral("a\u200Bb\uFEFF") << 20 << 0 << QStringLiteral("a\\u200bb\\ufeff")
            << false;
    QTest::newRow("bidirectional controls") << QStringLiteral("\u202Eab\u2066") << 20 << 0
                                            << QStringLiteral("\\u202eab\\u2066") << false;
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << 20 << 0
                                                   << QStringLiteral("a\\u2028b\\u2029") << false;
    QTest::newRow("soft hyphen") << QStringLiteral("a\u00ADb") << 20 << 0
                                 << QStringLiteral("a\\u00adb") << false;
    QTest::newRow("private use") << QStringLiteral("\uE000") << 20 << 0 << QStringLiteral("\\ue000")
                                 << false;
    // Beyond the BMP the escape is written per UTF-16 unit: U+10FFFF less 0x10000 is 0xFFFFF,
    // whose upper and lower ten bits give dbff and dfff.
    QTest::newRow("noncharacter beyond the BMP") << QString::fromUcs4(U"x\U0010FFFF") << 20 << 0
                                                 << QStringLiteral("x\\udbff\\udfff") << false;
    QTest::newRow("private use beyond the BMP") << QString::fromUcs4(U"\U000F0000") << 20 << 0
                                                << QStringLiteral("\\udb80\\udc00") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a") << 20 << 0
                                    << QStringLiteral("\\ud800a") << false;
    QTest::newRow("unassigned") << QStringLiteral("\u0378") << 20 << 0 << QStringLiteral("\\u0378")
                                << false;
    QTest::newRow("an emoji stays") << smiley << 20 << 0 << smiley << false;
    QTest::newRow("exactly the width")
            << QStringLiteral("abcde") << 5 << 0 << QStringLiteral("abcde") << false;
    // The mark takes a column of the width: six letters in five columns leave room for four and
    // the mark.
    QTest::newRow("one too many") << QStringLiteral("abcdef") << 5 << 0
                                  << QStringLiteral("abcd") + mark << true;
    // The escaped break counts as two columns, and 3 + 2 fill the width exactly. Nothing is left
    // out, so no column is needed for a mark.
    QTest::newRow("escape at the end fits")
            << QStringLiteral("abc\n") << 5 << 0 << QStringLiteral("abc\\n") << false;
    // An escape is never cut in two.
    QTest::newRow("escape at the cut")
            << QStringLiteral("abc\nxyz") << 5 << 0 << QStringLiteral("abc") + mark << true;
    // The emoji takes two columns: "ab", the emoji and the mark would make 5 in a width of 4. It
    // is dropped whole, and the result is one column narrower than allowed.
    QTest::newRow("emoji at the cut") << QStringLiteral("ab") + smiley + QStringLiteral("cd") << 4
                                      << 0 << QStringLiteral("ab") + mark << true;
    // Cut around the focus, a few columns of what comes before it kept.
    QTest::newRow("focus in the middle") << QStringLiteral("abcdefghijklmnop") << 8 << 10
                                         << mark + QStringLiteral("ijklmn") + mark << true;
    // The cut reaches the end of the value, so there is a mark on the left only, and the column
    // saved goes to the text: 1 + 5 = 6.
    QTest::newRow("focus near the end")
            << QStringLiteral("abcdefghij") << 6 << 8 << mark + QStringLiteral("fghij") << true;
    QTest::newRow("focus at the end")
            << QStringLiteral("abcdefghij") << 5 << 10 << mark + QStringLiteral("ghij") << true;
    // The focus is the line feed at index 10, whose escape is kept whole: the marks take 2
    // columns, "ine" 3, the escape 2 and "seco" 4, 11 in all.
    QTest::newRow("focus on a break") << QStringLiteral("first line\nsecond line") << 11 << 10
                                      << mark + QStringLiteral("ine\\nseco") + mark << true;
    const QString japanese = QString::fromUtf8("日本語テキスト");
    // Two characters and two marks make 6 columns; a third character would make 8. The width of 7
    // is therefore not filled.
    QTest::newRow("wide characters")
            << japanese << 7 << 3 << mark + japanese.mid(3, 2) + mark << true;
    const QString accented = QStringLiteral("e\u0301").repeated(4);
    QTest::newRow("combining marks take no column")
            << accented << 3 << 0 << accented.left(4) + mark << true;
    QTest::newRow("combining marks fit") << accented << 4 << 0 << accented << false;
    // Not even the escape at the focus fits beside the marks.
    QTest::newRow("too narrow for the focus")
            << QStringLiteral("ab\x01") + QStringLiteral("cd") << 4 << 2 << mark << true;
}

void tst_ValueDisplay::display()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(int, focus);
    QFETCH(QString, shown);
    QFETCH(bool, shortened);

    const DisplayedValue displayed = displayValue(value, width, focus);
    QCOMPARE(displayed.text, shown);
    QCOMPARE(displayed.shortened, shortened);
    // In columns, not units: the accented value that fits is 8 units long but must report 4. The
    // width may be below the limit, never above it.
    QCOMPARE(displayed.width, terminalColumns(displayed.text));
    QVERIFY(displayed.width <= width);
}

void tst_ValueDisplay::shownNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QStringLiteral("VALID_ELEMENT") << QStringLiteral("VALID_ELEMENT");
    QTest::newRow("control characters")
            << QStringLiteral("a\nb\x1b[0m") << QStringLiteral("a\\nb\\u001b[0m");
    // A name whose rest would be read from right to left, or isolated, shows where it is.
    QTest::newRow("a right-to-left override")
            << QStringLiteral("x\u202Elmx.xml") << QStringLiteral("x\\u202elmx.xml");
    // Each of the twelve has to be escaped by itself, so a range that misses one at its edge fails
    // here.
    QTest::newRow("every bidirectional control")
            << QStringLiteral("\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068"
                              "\u2069")
            << QStringLiteral("\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u202e\\u2066"
                              "\\u2067\\u2068\\u2069");
    QTest::newRow("what shows nothing") << QStringLiteral("a\u200Bb\uFEFFc\u00ADd\u2060e")
                                        << QStringLiteral("a\\u200bb\\ufeffc\\u00add\\u2060e");
    QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\\u2028b\\u2029");
    QTest::newRow("a tag character beyond the BMP, as its units")
            << QString::fromUcs4(U"a\U000E0001") << QStringLiteral("a\\udb40\\udc01");
    QTest::newRow("a lone surrogate") << QString(QChar(0xDC00)) << QStringLiteral("\\udc00");
    // What names in Persian and emoji sequences are made of, and what shows as a glyph or a box.
    QTest::newRow("the joiners stay")
            << QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")
            << QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("an emoji sequence stays") << family << family;
    QTest::newRow("private use and unassigned stay")
            << QStringLiteral("\uE000\u0378") << QStringLiteral("\uE000\u0378");
    QTest::newRow("right-to-left letters stay") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD")
                                                << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
}

void tst_ValueDisplay::shownNames()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(shownText(text), shown);
}

void tst_ValueDisplay::inertJson_data()
{
    // UTF-8 bytes with the quotes and brackets of the JSON around them. An escape put inside a
    // string leaves its meaning to a JSON parser unchanged.
    QTest::addColumn<QByteArray>("json"); // as Qt's writer writes it
    QTest::addColumn<QByteArray>("inert");

    // The escape already written for the line break must be left alone; doubling its backslash
    // would change the string.
    QTest::newRow("ASCII") << QByteArray(R"({"a":"b\n"})") << QByteArray(R"({"a":"b\n"})");
    // The bracket after "##" is escaped, but the one that opens the array is syntax and must stay.
    QTest::newRow("DEL, a C1 control, an old workflow command")
            << QByteArray("[\"\x7f\xc2\x9b##[x\"]") << QByteArray(R"(["\u007f\u009b##\u005bx"])");
    // The literal is split before "ab" because both letters are hexadecimal digits and would
    // otherwise extend the \xae.
    QTest::newRow("bidirectional controls")
            << QByteArray("[\"\xe2\x80\xae" "ab\xe2\x81\xa6\xd8\x9c\"]")
            << QByteArray(R"(["\u202eab\u2066\u061c"])");
    QTest::newRow("what shows nothing, beyond the BMP as its units")
            << QByteArray("[\"\xc2\xad\xef\xbb\xbf\xe2\x80\xa8\xf3\xa0\x80\x81\"]")
            << QByteArray(R"(["\u00ad\ufeff\u2028\udb40\udc01"])");
    // Text that begins with the same bytes as what is escaped: the euro sign shares e2 with U+202E
    // (e2 80 ae), and the joiner U+200C (e2 80 8c) shares e2 80. Deciding by the leading bytes
    // alone would escape them too.
    QTest::newRow("other text stays")
            << QByteArray(
                       "[\"na\xc3\xafve \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x8c\xe6\x97\xa5\"]")
            << QByteArray(
                       "[\"na\xc3\xafve \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x8c\xe6\x97\xa5\"]");
}

void tst_ValueDisplay::inertJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, inert);
    // Changes the array it is given, which here is the test's own copy made by QFETCH().
    escapeForTerminals(json);
    QCOMPARE(json, inert);
}

QTEST_GUILESS_MAIN(tst_ValueDisplay)
#include "tst_valuedisplay.moc"
