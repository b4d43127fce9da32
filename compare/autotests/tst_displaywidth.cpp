#include "text/displaywidth.h"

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
    QTest::newRow("zero width space") << QStringLiteral("a\u200Bb") << 2 << 3;
    QTest::newRow("soft hyphen, drawn") << QStringLiteral("a\u00ADb") << 3 << 3;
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
    for (const Grapheme &cluster : found) {
        QCOMPARE(cluster.start, covered);
        covered += cluster.length;
    }
    QCOMPARE(covered, text.size());
}

QTEST_GUILESS_MAIN(tst_DisplayWidth)
#include "tst_displaywidth.moc"
