#include "valuedisplay.h"

#include <QtTest>

// How the table shows a value on one line, and where it cuts one.
class tst_ValueDisplay : public QObject
{
    Q_OBJECT

private slots:
    void display_data();
    void display();
};

void tst_ValueDisplay::display_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("shortened");

    const QString mark = QString(shortenedMark());
    QTest::newRow("plain") << QStringLiteral("abc") << 10 << QStringLiteral("abc") << false;
    QTest::newRow("breaks and tab")
            << QStringLiteral("a\nb\r\nc\td") << 20 << QStringLiteral("a\\nb\\r\\nc\\td") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\n") << 10 << QStringLiteral("a\\\\n") << false;
    QTest::newRow("control characters")
            << QStringLiteral("\x01\x7f") << 20 << QStringLiteral("\\u0001\\u007f") << false;
    QTest::newRow("exactly the width")
            << QStringLiteral("abcde") << 5 << QStringLiteral("abcde") << false;
    QTest::newRow("one too many") << QStringLiteral("abcdef") << 5 << QStringLiteral("abcd") + mark
                                  << true;
    QTest::newRow("escape at the end fits")
            << QStringLiteral("abc\n") << 5 << QStringLiteral("abc\\n") << false;
    // An escape is never cut in two.
    QTest::newRow("escape at the cut")
            << QStringLiteral("abc\nxyz") << 5 << QStringLiteral("abc") + mark << true;
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("surrogate pair at the cut")
            << QStringLiteral("ab") + smiley + QStringLiteral("cd") << 4
            << QStringLiteral("ab") + mark << true;
}

void tst_ValueDisplay::display()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QFETCH(bool, shortened);

    const DisplayedValue displayed = displayValue(value, width);
    QCOMPARE(displayed.text, shown);
    QCOMPARE(displayed.shortened, shortened);
    QVERIFY(displayed.text.size() <= width);
}

QTEST_GUILESS_MAIN(tst_ValueDisplay)
#include "tst_valuedisplay.moc"
