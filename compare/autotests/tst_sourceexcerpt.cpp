#include "lint/sourceexcerpt.h"

#include <QtTest>

using namespace XmlLineBreaks;

// A finding's line as the text format shows it: a line of plain ASCII that fits is shown as it
// is, any other through its clusters; both must cut and place the caret alike. Each row runs
// twice, once with "[" for every "e", which takes the clusters' way and shows the same columns.
class tst_SourceExcerpt : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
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

    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    const QString cut(QChar(0x2026));
    const auto add = [&](const char *name, const QString &before, const QString &after,
                         bool cutBefore, bool cutAfter, int width, const QString &text, int caret) {
        QTest::newRow(name) << before << after << cutBefore << cutAfter << width << text << caret;
        const auto bracketed = [](QString s) { return s.replace(QLatin1Char('e'), '['); };
        QTest::newRow(qPrintable(QStringLiteral("%1, with [").arg(QLatin1String(name))))
                << bracketed(before) << bracketed(after) << cutBefore << cutAfter << width
                << bracketed(text) << caret;
    };
    const QString ten = letters.left(10);
    const QString twenty = letters.left(20);
    add("a column to spare", letters.left(9), letters.mid(9, 9), false, false, 20, letters.left(18),
        9);
    add("the whole width", ten, letters.mid(10, 10), false, false, 20, twenty, 10);
    // The caret after the line's end takes a column of its own.
    add("the caret after the end", twenty, QString(), false, false, 20, cut + twenty.mid(2), 19);
    add("the caret after the end, a column to spare", letters.left(19), QString(), false, false, 20,
        letters.left(19), 19);
    add("one column too many", ten, letters.mid(10, 11), false, false, 20, twenty.left(19) + cut,
        10);
    add("cut before by the window", letters.left(3), letters.mid(3, 3), true, false, 80,
        cut + letters.left(6), 4);
    add("cut after by the window", letters.left(3), letters.mid(3, 3), false, true, 80,
        letters.left(6) + cut, 3);
    add("cut at both ends, the whole width", letters.left(9), letters.mid(9, 9), true, true, 20,
        cut + letters.left(18) + cut, 10);
    add("cut at both ends, a column too many", letters.left(9), letters.mid(9, 10), true, true, 20,
        cut + letters.left(18) + cut, 10);
    add("at least 20 columns", ten, ten, false, false, 5, ten + ten, 10);
    add("an empty line", QString(), QString(), false, false, 80, QString(), 0);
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
}

QTEST_GUILESS_MAIN(tst_SourceExcerpt)
#include "tst_sourceexcerpt.moc"
