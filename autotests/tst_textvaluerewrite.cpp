/*
 * Compares rewriteTextValueLineFeeds with literalRewriteTextValueLineFeeds, the slow but simple
 * model of the same rule, on chosen and on random texts. The table therefore holds inputs only,
 * and a change to the rule has to be made in both functions. The huge value is checked against a
 * directly built result instead, and the last test checks that a text with nothing to rewrite
 * comes back without a copy.
 */
#include "literalrewrite.h"
#include "src/textvaluerewrite.h"

#include <QtTest>

#include <QRandomGenerator>

// The linear-time rewrite of line feeds in TEXT values must give exactly what the literal
// rule gives: one regular-expression match and one whole-text replace per match.
class tst_TextValueRewrite : public QObject
{
    Q_OBJECT

private slots:
    void sameAsLiteralRule_data();
    void sameAsLiteralRule();
    void randomTextsSameAsLiteralRule();
    void hugeValue();
    void unchangedTextIsShared();
};

void tst_TextValueRewrite::sameAsLiteralRule_data()
{
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("empty") << QString();
    QTest::newRow("one value") << QStringLiteral("<V TEXT=\"a\nb\"/>");
    QTest::newRow("values with and without line feeds") << QStringLiteral("<V TEXT=\"a\"/><V TEXT='b\n'/><V TEXT=\"\"/>");
    // Replacing the first match in the whole text rewrites all three values at once, so the later
    // ones must not be rewritten again.
    QTest::newRow("identical values") << QStringLiteral("TEXT=\"\n\" TEXT=\"\n\" TEXT=\"\n\"");
    // The quote that opens one value also closes the one before it, so neighbouring candidates
    // overlap and the order of matching decides the result.
    QTest::newRow("chain sharing quotes") << QStringLiteral("TEXT='\nTEXT='\nTEXT='\nTEXT='\nTEXT='");
    QTest::newRow("overlapping occurrences, one match") << QStringLiteral("TEXT='\nTEXT='\nTEXT='");
    QTest::newRow("chain, closed") << QStringLiteral("TEXT='\nTEXT='\nTEXT='\nTEXT='\n'");
    QTest::newRow("chain of mixed quotes") << QStringLiteral("TEXT=\"\nTEXT='\nTEXT=\"\nTEXT='\n\"");
    QTest::newRow("non-match occurrence before its match") << QStringLiteral("TEXT='x\nTEXT='\nTEXT='x\nTEXT='\n'");
    // The second value is never closed, so the text ends inside it.
    QTest::newRow("anchor without closing quote") << QStringLiteral("TEXT='a\n' TEXT='b\n");
    QTest::newRow("TEXT=TEXT=") << QStringLiteral("TEXT=TEXT='\n'TEXT=''");
    QTest::newRow("reference already written") << QStringLiteral("TEXT='&#xA;\n'");
    QTest::newRow("no quote at all") << QStringLiteral("TEXT=\nTEXT=");
    // clang-format on
}

void tst_TextValueRewrite::sameAsLiteralRule()
{
    QFETCH(QString, text);
    QCOMPARE(rewriteTextValueLineFeeds(text), literalRewriteTextValueLineFeeds(text));
}

void tst_TextValueRewrite::randomTextsSameAsLiteralRule()
{
    // The fragments that decide where matches and occurrences are, and a little filler.
    // clang-format off
    const QStringList fragments = {
        QStringLiteral("TEXT="), QStringLiteral("TEXT="), QStringLiteral("'"), QStringLiteral("\""),
        QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("T"), QStringLiteral("EXT="),
        QStringLiteral("&#xA;"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" "),
        QStringLiteral("TEXT='\n"), QStringLiteral("TEXT=\"\n"),
    };
    // clang-format on
    QRandomGenerator random(20261222);
    // The generator has a fixed seed, so every run tries the same 20,000 texts and a failure can
    // be repeated.
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive, giving 1 to 39 fragments. "TEXT=" and the line feed are
        // listed twice to be drawn more often, and "T" followed by "EXT=" forms the anchor across
        // two fragments.
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i)
            text += fragments.at(random.bounded(fragments.size()));
        const QString expected = literalRewriteTextValueLineFeeds(text);
        const QString actual = rewriteTextValueLineFeeds(text);
        // Comparing first keeps QCOMPARE for the failing case, where it reports both texts and
        // leaves the test.
        if (actual != expected)
            QCOMPARE(actual, expected); // reports the text that differs
    }
}

void tst_TextValueRewrite::hugeValue()
{
    // Sixteen million characters in one value, beyond what one regular-expression match takes.
    const int lines = 16 * 1024 * 1024 / 16;
    QString value;
    // Each line has 15 characters and a line feed, so 1,048,576 lines of 16 fill the value
    // exactly.
    value.reserve(lines * 16);
    for (int i = 0; i < lines; ++i)
        value += QLatin1String("fifteen chars..\n");
    QString expected = value;
    // A plain replace is enough to build the result here, because every line feed in this string
    // lies inside the one value.
    expected.replace(QLatin1Char('\n'), QLatin1String("&#xA;"));

    const QString head = QStringLiteral("<R><VALID_ELEMENT TEXT=\"");
    // A second value, in the other kind of quote, shows that rewriting goes on after the huge one.
    const QString tail = QStringLiteral("\"/><VALID_ELEMENT TEXT='after\n'/></R>");
    const QString rewrittenTail = QStringLiteral("\"/><VALID_ELEMENT TEXT='after&#xA;'/></R>");
    QCOMPARE(rewriteTextValueLineFeeds(head + value + tail), head + expected + rewrittenTail);
}

void tst_TextValueRewrite::unchangedTextIsShared()
{
    // The text does end in a line feed, but outside any TEXT value, so it must not cause a copy.
    const QString text = QString::fromLatin1("<V TEXT=\"no line feed\"/>\n");
    QVERIFY(rewriteTextValueLineFeeds(text).isSharedWith(text));
}

QTEST_GUILESS_MAIN(tst_TextValueRewrite)
#include "tst_textvaluerewrite.moc"
