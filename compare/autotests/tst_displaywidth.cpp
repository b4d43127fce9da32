/*
 * Checks displayWidth(), graphemes(), standsAlone() and codePointWidth() in two table-driven
 * tests. width() compares hand-picked strings with known column and cluster counts, and checks
 * that the clusters cover the text without gaps. alone() builds the expected clusters with
 * QTextBoundaryFinder and codePointWidth() and compares graphemes() with them, over texts made up
 * of characters that standsAlone() accepts. Qt Test calls each _data() function before the test it
 * feeds.
 */
#include "text/displaywidth.h"

#include <QTextBoundaryFinder>
#include <QtTest>

using namespace XmlLineBreaks;

// The columns a text takes in a terminal: wide East Asian characters and emoji two, combining
// marks and other zero-width characters none, a grapheme cluster as one.
class tst_DisplayWidth : public QObject
{
    Q_OBJECT

private slots:
    void width_data();
    void width();
    void alone_data();
    void alone();
};

void tst_DisplayWidth::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("clusters");

    const auto utf8 = [](const char *bytes) { return QString::fromUtf8(bytes); };
    QTest::newRow("ASCII") << QStringLiteral("abc") << 3 << 3;
    QTest::newRow("Latin-1") << utf8("caf\xC3\xA9") << 4 << 4;
    QTest::newRow("ideographs") << utf8("日本語") << 6 << 3;
    QTest::newRow("fullwidth") << utf8("\xEF\xBC\xA1\xEF\xBC\xA2") << 4 << 2;
    QTest::newRow("halfwidth katakana") << utf8("\xEF\xBD\xB1") << 1 << 1;
    QTest::newRow("emoji") << utf8("\xF0\x9F\x98\x80") << 2 << 1;
    QTest::newRow("combining acute") << QStringLiteral("e\u0301") << 1 << 1;
    QTest::newRow("two combining marks") << QStringLiteral("a\u0301\u0323") << 1 << 1;
    QTest::newRow("Hebrew with points") << utf8("\xD7\xA9\xD6\xB8\xD7\x9C") << 2 << 2;
    QTest::newRow("Arabic") << utf8("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85") << 4 << 4;
    // The zero width space is a cluster with no columns: 1 + 0 + 1 gives 2 columns over 3
    // clusters.
    QTest::newRow("zero width space") << QStringLiteral("a\u200Bb") << 2 << 3;
    QTest::newRow("soft hyphen, drawn") << QStringLiteral("a\u00ADb") << 3 << 3;
    // Two regional indicators, four UTF-16 units, join into one cluster of two columns rather than
    // two clusters.
    QTest::newRow("flag") << utf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5") << 2 << 1;
    QTest::newRow("conjoining Hangul") << QStringLiteral("\u1100\u1161\u11A8") << 2 << 1;
    QTest::newRow("precomposed Hangul") << utf8("\xED\x95\x9C") << 2 << 1;
    QTest::newRow("emoji with skin tone") << utf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD") << 2 << 1;
}

void tst_DisplayWidth::width()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(int, clusters);

    QCOMPARE(displayWidth(text), columns);
    const QVector<Grapheme> found = graphemes(text);
    QCOMPARE(found.size(), clusters);
    int covered = 0;
    // Each cluster must start where the one before it ended, so a gap or an overlap fails at its
    // place; "e" with U+0301 is one cluster of length 2.
    for (const Grapheme &cluster : found) {
        QCOMPARE(cluster.start, covered);
        covered += cluster.length;
    }
    QCOMPARE(covered, text.size());
}

// The characters taken as clusters of their own without a search, every one of them, by runs:
// Qt's search must find each alone, beside itself, beside its neighbours and beside ASCII, and
// each as wide as it is on its own.
void tst_DisplayWidth::alone_data()
{
    QTest::addColumn<QString>("text");

    QString all;
    for (char32_t first = 0x20; first < 0x10000; ++first) {
        if (!standsAlone(char16_t(first)))
            continue;
        char32_t last = first;
        QString text;
        for (; last < 0x10000 && standsAlone(char16_t(last)); ++last) {
            const QChar c(last);
            text += QString(c) + c + QLatin1Char('a') + c;
            // Every seventh code point joins one long text, so that characters from different runs
            // also meet as neighbours.
            if (last % 7 == 0)
                all += c;
        }
        QTest::newRow(qPrintable(QStringLiteral("U+%1 to U+%2")
                                         .arg(uint(first), 4, 16, QLatin1Char('0'))
                                         .arg(uint(last - 1), 4, 16, QLatin1Char('0'))))
                << text;
        // The character at last has just been refused, so the ++first of the loop may pass over
        // it.
        first = last;
    }
    QTest::newRow("every run, neighbours") << all + QStringLiteral("\r\n\u00e9\r\u20ac\n");
}

void tst_DisplayWidth::alone()
{
    QFETCH(QString, text);

    for (const QChar c : text)
        QVERIFY2(standsAlone(c.unicode()), qPrintable(QString::number(c.unicode(), 16)));
    QVector<Grapheme> expected;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    // toNextBoundary() returns -1 after the end of the text, which ends the loop.
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        int width = 0;
        // A cluster is as wide as its widest character. Reading single UTF-16 units as code points
        // holds only for text without surrogate pairs.
        for (int at = start; at < end; ++at)
            width = qMax(width, codePointWidth(text.at(at).unicode()));
        expected.append({ start, end - start, width });
        start = end;
    }
    const QVector<Grapheme> found = graphemes(text);
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        const auto place = [&](const Grapheme &cluster) {
            return QStringLiteral("U+%1 at %2: %3 units, %4 columns")
                    .arg(uint(text.at(cluster.start).unicode()), 4, 16, QLatin1Char('0'))
                    .arg(cluster.start)
                    .arg(cluster.length)
                    .arg(cluster.width);
        };
        // Comparing descriptions instead of structs makes a failure print the character, position,
        // length and width.
        QCOMPARE(place(found.at(i)), place(expected.at(i)));
    }
}

QTEST_GUILESS_MAIN(tst_DisplayWidth)
#include "tst_displaywidth.moc"
