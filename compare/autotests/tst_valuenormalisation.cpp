/*
 * Feeds pairs of strings to breaksReadAsSpaces() and spacesCollapsed() and compares both answers
 * with those a row expects. normalisation_data() fills the table, and Qt Test then runs
 * normalisation() once for each row. The two answers are independent: a pair may satisfy both
 * functions, one or neither.
 */
#include "port/valuenormalisation.h"

#include <QtTest>

using namespace XmlLineBreaks;

// Which pairs of Qt 5 and Qt 6 values the port report puts down to attribute-value
// normalisation: literal breaks read as spaces, and tokenized values collapsed.
class tst_ValueNormalisation : public QObject
{
    Q_OBJECT

private slots:
    void normalisation_data();
    void normalisation();
};

void tst_ValueNormalisation::normalisation_data()
{
    // Columns come before the first row, and each row streams its values in this order and with
    // these types; QFETCH below asks for the same names and types.
    QTest::addColumn<QString>("qt5");
    QTest::addColumn<QString>("qt6");
    QTest::addColumn<bool>("breaksAsSpaces");
    QTest::addColumn<bool>("collapsed");

    QTest::newRow("line feed") << "a\nb"
                               << "a b" << true << true;
    QTest::newRow("tab") << "a\tb"
                         << "a b" << true << true;
    QTest::newRow("lone CR") << "a\rb"
                             << "a b" << true << true;
    QTest::newRow("CR LF in the tag: one space") << "a\r\nb"
                                                 << "a b" << true << true;
    // CR and LF give a space each, so the length stays 4. The double space is what rules out a
    // collapsed value.
    QTest::newRow("CR LF from an entity: two spaces") << "x\r\ny"
                                                      << "x  y" << true << false;
    QTest::newRow("CR LF as LF") << "a\r\nb"
                                 << "a\nb" << false << false;
    QTest::newRow("CR LF, then a space") << "a\r\n b"
                                         << "a  b" << true << false;
    // A reference's break stays a break where a literal tab is read as a space.
    QTest::newRow("reference kept, literal read")
            << " this\r\n also\t gets  normalized "
            << " this\r\n also  gets  normalized " << true << false;
    QTest::newRow("space for a letter") << "a\nb"
                                        << "a c" << false << false;
    // Only a break reads as a space.
    QTest::newRow("a letter for a space") << "ab"
                                          << "a " << false << false;
    QTest::newRow("a sign for a space") << "x=1"
                                        << "x 1" << false << false;
    QTest::newRow("break added") << "a b"
                                 << "a\nb" << false << false;
    // One LF accounts for one space, which leaves the second space unexplained.
    QTest::newRow("longer") << "a\n"
                            << "a  " << false << false;
    // Two LFs are not merged into one space, and collapsing would also trim the end, giving "a".
    QTest::newRow("shorter") << "a\n\n"
                             << "a " << false << false;
    QTest::newRow("trimmed and collapsed") << "  a   b  "
                                           << "a b" << false << true;
    QTest::newRow("tokens with a break") << " a\n b"
                                         << "a b" << false << true;
    // Collapsing leaves only single spaces between tokens, so a break that survives makes both
    // answers false.
    QTest::newRow("collapsed, a reference's break kept") << " a\n  b "
                                                         << "a\nb" << false << false;
    QTest::newRow("tokens changed") << "  a   b  "
                                    << "a c" << false << false;
    QTest::newRow("not collapsed") << "  a   b  "
                                   << " a b" << false << false;
    // Each CR LF may stand for one space or two, so 40 of them allow 2 to the power 40 readings if
    // tried one by one. Here all take one space; in the next row all take two, 80 in total.
    QTest::newRow("many CR LFs") << QString(QStringLiteral("\r\n")).repeated(40) + "x"
                                 << QString(40, QLatin1Char(' ')) + "x" << true << false;
    QTest::newRow("many CR LFs from an entity")
            << QString(QStringLiteral("\r\n")).repeated(40) + "x"
            << QString(80, QLatin1Char(' ')) + "x" << true << false;
    // One CR LF in the tag (a space), one from an entity (two): both ways of reading the first
    // stay open until the y.
    QTest::newRow("a CR LF from the tag, then one from an entity") << "x\r\ny\r\nz"
                                                                   << "x y  z" << true << false;
}

void tst_ValueNormalisation::normalisation()
{
    QFETCH(QString, qt5);
    QFETCH(QString, qt6);
    QFETCH(bool, breaksAsSpaces);
    QFETCH(bool, collapsed);

    // The Qt 5 value goes first, and the order matters: "a\nb" to "a b" is accepted, the reverse
    // is not. A mismatch here ends the row before the second comparison.
    QCOMPARE(breaksReadAsSpaces(qt5, qt6), breaksAsSpaces);
    QCOMPARE(spacesCollapsed(qt5, qt6), collapsed);
}

QTEST_GUILESS_MAIN(tst_ValueNormalisation)
#include "tst_valuenormalisation.moc"
