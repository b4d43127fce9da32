#include "core/showntext.h"
#include "lint/sourceexcerpt.h"
#include "text/displaywidth.h"

#include <QtTest>

using namespace XmlLineBreaks;

// A finding's line as the text format shows it: a line of one column a character that fits is
// shown as it is (straight from the document's bytes, in UTF-8 here), any other through its
// clusters; all must cut and place the caret alike. Each row runs three times more: with "["
// for every "e", which takes the clusters' way and shows the same columns, and with "ü" and
// "€", shown as they are.
class tst_SourceExcerpt : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
    void bytes_data();
    void bytes();
    void utf8_data();
    void utf8();
    void hidden();
};

void tst_SourceExcerpt::shown_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("cutBefore");
    QTest::addColumn<bool>("cutAfter");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<bool>("fromBytes"); // shown as the document's bytes

    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    const QString cut(QChar(0x2026));
    const auto add = [&](const char *name, const QString &before, const QString &after,
                         bool cutBefore, bool cutAfter, int width, const QString &text, int caret,
                         bool asIs) {
        QTest::newRow(name) << before << after << cutBefore << cutAfter << width << text << caret
                            << asIs;
        for (const QChar instead : { QChar('['), QChar(0xFC), QChar(0x20AC) }) {
            const auto replaced = [&](QString s) { return s.replace(QLatin1Char('e'), instead); };
            QTest::newRow(
                    qPrintable(QStringLiteral("%1, with %2").arg(QLatin1String(name), instead)))
                    << replaced(before) << replaced(after) << cutBefore << cutAfter << width
                    << replaced(text) << caret
                    << (asIs && (instead != '[' || !(before + after).contains(QLatin1Char('e'))));
        }
    };
    const QString ten = letters.left(10);
    const QString twenty = letters.left(20);
    add("a column to spare", letters.left(9), letters.mid(9, 9), false, false, 20, letters.left(18),
        9, true);
    add("the whole width", ten, letters.mid(10, 10), false, false, 20, twenty, 10, true);
    // The caret after the line's end takes a column of its own.
    add("the caret after the end", twenty, QString(), false, false, 20, cut + twenty.mid(2), 19,
        false);
    add("the caret after the end, a column to spare", letters.left(19), QString(), false, false, 20,
        letters.left(19), 19, true);
    add("one column too many", ten, letters.mid(10, 11), false, false, 20, twenty.left(19) + cut,
        10, false);
    add("cut before by the window", letters.left(3), letters.mid(3, 3), true, false, 80,
        cut + letters.left(6), 4, true);
    add("cut after by the window", letters.left(3), letters.mid(3, 3), false, true, 80,
        letters.left(6) + cut, 3, true);
    add("cut at both ends, the whole width", letters.left(9), letters.mid(9, 9), true, true, 20,
        cut + letters.left(18) + cut, 10, true);
    add("cut at both ends, a column too many", letters.left(9), letters.mid(9, 10), true, true, 20,
        cut + letters.left(18) + cut, 10, false);
    add("at least 20 columns", ten, ten, false, false, 5, ten + ten, 10, true);
    // A soft hyphen is escaped, where the characters beside it are shown as they are.
    add("a soft hyphen", QStringLiteral("ab\u00ADc"), QStringLiteral("d\u00FC"), false, false, 80,
        QStringLiteral("ab\\u00adcd\u00FC"), 9, false);
    // Wide characters take the clusters' way.
    add("wide characters", QStringLiteral("\u65E5\u672C"), QStringLiteral("\u8A9Ex"), false, false,
        80, QStringLiteral("\u65E5\u672C\u8A9Ex"), 4, false);
    add("an empty line", QString(), QString(), false, false, 80, QString(), 0, true);
}

void tst_SourceExcerpt::shown()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, cutBefore);
    QFETCH(bool, cutAfter);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(int, caretColumn);

    LineAround line;
    line.before = before;
    line.after = after;
    line.cutBefore = cutBefore;
    line.cutAfter = cutAfter;
    line.valid = true;
    const ShownLine shown = shownLine(line, width);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.caretColumn, caretColumn);

    QFETCH(bool, fromBytes);
    const QByteArray bytes = (before + after).toUtf8();
    BytesAround lineBytes;
    lineBytes.before = bytes.constData();
    lineBytes.beforeSize = before.toUtf8().size();
    lineBytes.afterSize = after.toUtf8().size();
    lineBytes.cutBefore = cutBefore;
    lineBytes.cutAfter = cutAfter;
    lineBytes.utf8 = true;
    const int caret = caretColumnAsIs(lineBytes, width);
    QCOMPARE(caret >= 0, fromBytes);
    if (fromBytes) {
        const QString cut(QChar(0x2026));
        QCOMPARE((cutBefore ? cut : QString()) + QString::fromUtf8(bytes)
                         + (cutAfter ? cut : QString()),
                 text);
        QCOMPARE(caret, caretColumn);
    }
}

// A line's bytes around each place, against the same line decoded: the same ends and cuts, in
// UTF-8 and a single-byte encoding, a line longer than the window either side; none in UTF-16.
void tst_SourceExcerpt::bytes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("inBytes");

    const QByteArray longLine(SourceLines::windowBytes + 300, 'x');
    const QByteArray body = "<a b=\"c\n\rd\"/>\r\n" + longLine + "<e f='\xC3\xBC\n'/>" + longLine
            + "\n\n" + longLine + "\xE2\x82\xAC" + longLine + "\n<g/>";
    QTest::newRow("UTF-8") << QByteArray("<?xml version='1.0'?>\n" + body) << true;
    QTest::newRow("UTF-8, a byte order mark")
            << QByteArray("\xEF\xBB\xBF<r>" + body + "</r>") << true;
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>\n"
                                              + body)
                                << true;
    const QString text = QString::fromUtf8("<?xml version='1.0'?>\n" + body);
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), int(text.size() * 2));
    QTest::newRow("UTF-16") << utf16 << false;
}

void tst_SourceExcerpt::bytes()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, inBytes);

    SourceLines source(document);
    for (qint64 offset = 0; offset <= document.size(); offset += offset % 97 < 5 ? 1 : 61) {
        const LineAround line = source.lineAround(offset);
        BytesAround lineBytes;
        // Not at all in UTF-16; nowhere the line is not either (inside the byte order mark).
        QCOMPARE(source.bytesAround(offset, lineBytes), inBytes && line.valid);
        if (!inBytes || !line.valid)
            continue;
        SourceLines decoder(document);
        const auto decoded = [&](const char *from, qint64 size) {
            return decoder.text(from - document.constData(), size);
        };
        const QString place = QStringLiteral(" at %1").arg(offset);
        QCOMPARE(decoded(lineBytes.before, lineBytes.beforeSize) + place, line.before + place);
        QCOMPARE(decoded(lineBytes.before + lineBytes.beforeSize, lineBytes.afterSize) + place,
                 line.after + place);
        QCOMPARE(lineBytes.cutBefore, line.cutBefore);
        QCOMPARE(lineBytes.cutAfter, line.cutAfter);
    }
}

// Bytes that are not whole characters of one column each are left to the clusters' way, and
// so are a single-byte encoding's bytes beyond ASCII.
void tst_SourceExcerpt::utf8_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("caretColumn");

    QTest::newRow("two and three bytes")
            << QByteArray("a\xC3\xBC") << QByteArray("\xE2\x82\xAC b") << true << 2;
    // Eight bytes are looked at together: a byte outside printable ASCII among them.
    QTest::newRow("eight bytes") << QByteArray("abcdefgh") << QByteArray("ijklmnopq") << true << 8;
    QTest::newRow("a tab among eight")
            << QByteArray("abcdefgh") << QByteArray("ijk\tmnopq") << true << -1;
    QTest::newRow("DEL among eight") << QByteArray("abc\x7F"
                                                   "efgh")
                                     << QByteArray("i") << true << -1;
    QTest::newRow("a NUL among eight")
            << QByteArray("abcdefg\0h", 9) << QByteArray("i") << true << -1;
    QTest::newRow("[ among eight") << QByteArray("abcdef[h") << QByteArray("i") << true << -1;
    QTest::newRow("a tilde and a space among eight")
            << QByteArray("a~cd fgh") << QByteArray("i") << true << 8;
    QTest::newRow("not UTF-8") << QByteArray("a\xFC") << QByteArray("b") << false << -1;
    QTest::newRow("a lone continuation") << QByteArray("a\xBC") << QByteArray("b") << true << -1;
    QTest::newRow("a lead without its continuation")
            << QByteArray("a\xC3(") << QByteArray("b") << true << -1;
    QTest::newRow("cut at the place") << QByteArray("a\xC3")
                                      << QByteArray("\xBC"
                                                    "b")
                                      << true << -1;
    QTest::newRow("cut at the end") << QByteArray("a") << QByteArray("b\xE2\x82") << true << -1;
    QTest::newRow("overlong, two bytes") << QByteArray("\xC0\xAF") << QByteArray("b") << true << -1;
    QTest::newRow("overlong, three bytes")
            << QByteArray("\xE0\x82\xAC") << QByteArray("b") << true << -1;
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("b") << true << -1;
    QTest::newRow("beyond the plane")
            << QByteArray("\xF0\x9F\x98\x80") << QByteArray("b") << true << -1;
    QTest::newRow("a C1 control") << QByteArray("\xC2\x85") << QByteArray("b") << true << -1;
    QTest::newRow("a soft hyphen") << QByteArray("\xC2\xAD") << QByteArray("b") << true << -1;
    QTest::newRow("a combining mark") << QByteArray("e\xCC\x81") << QByteArray("b") << true << -1;
    QTest::newRow("a wide character")
            << QByteArray("\xE6\x97\xA5") << QByteArray("b") << true << -1;
}

void tst_SourceExcerpt::utf8()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, utf8);
    QFETCH(int, caretColumn);

    const QByteArray bytes = before + after;
    BytesAround line;
    line.before = bytes.constData();
    line.beforeSize = before.size();
    line.afterSize = after.size();
    line.utf8 = utf8;
    QCOMPARE(caretColumnAsIs(line, 80), caretColumn);
}

// The one character that stands alone in a column and is escaped all the same, which the bytes'
// way tells by its code: it must stay the only one.
void tst_SourceExcerpt::hidden()
{
    for (char32_t unit = 0xA0; unit < 0x10000; ++unit) {
        if (!standsAlone(char16_t(unit)))
            continue;
        const QString text = QString(QChar(char16_t(unit)));
        QVERIFY2(isHiddenAt(text, 0) == (unit == 0xAD), qPrintable(QString::number(unit, 16)));
    }
}

QTEST_GUILESS_MAIN(tst_SourceExcerpt)
#include "tst_sourceexcerpt.moc"
