#include "text/closeoutsideliterals.h"
#include "text/codeunits.h"

#include <QtTest>

using namespace XmlLineBreaks;

// The '>' that ends a tag or a markup declaration, past the quoted literals (and comments and
// instructions, where asked) that may hold one: in a text and in a document's code units alike.
// Its faults would be a literal closed by the other quote, a '>' or a quote taken inside a
// literal, a comment or an instruction, a search past the range's end, and an open literal
// taken as closed.
class tst_CloseOutsideLiterals : public QObject
{
    Q_OBJECT

private slots:
    void close_data();
    void close();
};

void tst_CloseOutsideLiterals::close_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("end"); // -1: the text's end
    QTest::addColumn<bool>("subset"); // comments and instructions passed over
    QTest::addColumn<int>("expected"); // -1: the end

    const auto row = [](const char *name, const char *text, int from, int end, bool subset,
                        int expected) {
        QTest::newRow(name) << QString::fromLatin1(text) << from << end << subset << expected;
    };
    row("no quotes", "<a b=c>d>", 1, -1, false, 6);
    row("double quotes", "<a b=\"c\">", 1, -1, false, 8);
    row("single quotes", "<a b='c'>", 1, -1, false, 8);
    row("a '>' in double quotes", "<a b=\"c>d\">", 1, -1, false, 10);
    row("a '>' in single quotes", "<a b='c>d'>", 1, -1, false, 10);
    row("a '>' and a single quote in double quotes", "<a b=\"'>\">", 1, -1, false, 9);
    row("a '>' and a double quote in single quotes", "<a b='\">'>", 1, -1, false, 9);
    row("both kinds, one after the other", "<a b='>' c=\">\">", 1, -1, false, 14);
    row("an unclosed double quote", "<a b=\"c>d", 1, -1, false, -1);
    row("an unclosed single quote", "<a b='c>d", 1, -1, false, -1);
    row("the text ends first", "<a b=c", 1, -1, false, -1);
    row("from the end", "<a>", 3, -1, false, -1);
    row("the range ends first", "<a b=c>", 1, 6, false, -1);
    row("a quote before from", "<a b='c>", 6, -1, false, 7);
    row("a '>' in a comment counts", "<!DOCTYPE a [<!-- b > c -->]>", 2, -1, false, 20);
    row("a quote in a comment opens a literal", "<!DOCTYPE a [<!-- b's -->]>", 2, -1, false, -1);
    row("a comment passed over", "<!DOCTYPE a [<!-- b's > c -->]>", 2, -1, true, 30);
    row("a comment of dashes passed over", "<!DOCTYPE a [<!---->]>", 2, -1, true, 21);
    row("a comment's opening is not its end", "<!DOCTYPE a [<!-->]>", 2, -1, true, -1);
    row("an unclosed comment", "<!DOCTYPE a [<!-- b > c", 2, -1, true, -1);
    row("a comment in a literal is text", "<!DOCTYPE a [<!ENTITY b '<!--'>]>", 2, -1, true, 30);
    row("a '>' in an instruction counts", "<!DOCTYPE a [<?b c > d?>]>", 2, -1, false, 19);
    row("an instruction passed over", "<!DOCTYPE a [<?b c's > d?>]>", 2, -1, true, 27);
    row("an instruction's opening is not its end", "<!DOCTYPE a [<?>]>", 2, -1, true, -1);
    row("an unclosed instruction", "<!DOCTYPE a [<?b > c", 2, -1, true, -1);
}

void tst_CloseOutsideLiterals::close()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, end);
    QFETCH(bool, subset);
    QFETCH(int, expected);

    const qint64 last = end < 0 ? text.size() : end;
    const qint64 found = expected < 0 ? last : expected;
    const PassOver passOver =
            subset ? PassOver::LiteralsCommentsAndInstructions : PassOver::Literals;
    if (end < 0)
        QCOMPARE(closeOutsideLiterals(text, from, passOver), found);
    QCOMPARE(closeOutsideLiterals(QStringView(text), from, last, passOver), found);
    // The same over a document's bytes, as the declarations of a prolog are read.
    const QByteArray bytes = text.toLatin1();
    const Utf8Units units { reinterpret_cast<const uchar *>(bytes.constData()), bytes.size() };
    QCOMPARE(closeOutsideLiterals(units, from, last, passOver), found);
}

QTEST_APPLESS_MAIN(tst_CloseOutsideLiterals)

#include "tst_closeoutsideliterals.moc"
