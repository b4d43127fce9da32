/*
 * Checks the two functions that put a failed reading into words. failureText() gives the sentence
 * for a ReadingEnd, built from the kind of failure, an optional reason and, for a parse error, the
 * position; failureKind() gives a short fixed word for the ReadingFailure alone. Each has its own
 * table, and no file or reading is involved.
 */
#include "src/readingend.h"

#include <QtTest>

// How a failed reading is named and written, for the table and the JSON alike.
class tst_ReadingEnd : public QObject
{
    Q_OBJECT

private slots:
    void failureText_data();
    void failureText();
    void failureKind_data();
    void failureKind();
};

// Table cells are stored by meta-type, so both declarations must stand at global scope before the
// first addColumn() that names the type.
Q_DECLARE_METATYPE(ReadingEnd)
Q_DECLARE_METATYPE(ReadingFailure)

void tst_ReadingEnd::failureText_data()
{
    QTest::addColumn<ReadingEnd>("end");
    QTest::addColumn<QString>("text");

    // A default-constructed end counts as not failed and gives an empty text.
    QTest::newRow("not failed") << ReadingEnd() << QString();
    QTest::newRow("open, the system's words")
            << ReadingEnd::failedWith(ReadingFailure::OpenFailed,
                                      QStringLiteral("No such file or directory"))
            << QStringLiteral("cannot open the file: No such file or directory");
    // Without a reason, the colon is left out too.
    QTest::newRow("read, no words") << ReadingEnd::failedWith(ReadingFailure::ReadFailed)
                                    << QStringLiteral("cannot read the file");
    QTest::newRow("memory") << ReadingEnd::failedWith(ReadingFailure::OutOfMemory)
                            << QStringLiteral("out of memory");
    QTest::newRow("parse, where and why")
            << ReadingEnd::failedWith(ReadingFailure::ParseError,
                                      QStringLiteral("Opening and ending tag mismatch."), 3, 14)
            << QStringLiteral("error at 3:14: Opening and ending tag mismatch.");
    // A second number of 0 is still written, not taken as absent.
    QTest::newRow("parse, where alone")
            << ReadingEnd::failedWith(ReadingFailure::ParseError, QString(), 1, 0)
            << QStringLiteral("error at 1:0");
    // The position 5, 6 is passed but must not appear: only a parse error shows it.
    QTest::newRow("left out, the reason alone") << ReadingEnd::failedWith(
            ReadingFailure::LeftOut, QStringLiteral("not built: deep"), 5, 6)
                                                << QStringLiteral("not built: deep");
    QTest::newRow("left out, no reason")
            << ReadingEnd::failedWith(ReadingFailure::LeftOut) << QStringLiteral("not run");
}

void tst_ReadingEnd::failureText()
{
    QFETCH(ReadingEnd, end);
    QFETCH(QString, text);
    // The :: is needed, since the test slot of the same name hides the free function.
    QCOMPARE(::failureText(end), text);
}

void tst_ReadingEnd::failureKind_data()
{
    QTest::addColumn<ReadingFailure>("failure");
    QTest::addColumn<QString>("kind");

    QTest::newRow("open") << ReadingFailure::OpenFailed << QStringLiteral("open");
    QTest::newRow("read") << ReadingFailure::ReadFailed << QStringLiteral("read");
    QTest::newRow("memory") << ReadingFailure::OutOfMemory << QStringLiteral("memory");
    QTest::newRow("parse") << ReadingFailure::ParseError << QStringLiteral("parse");
    QTest::newRow("left out") << ReadingFailure::LeftOut << QStringLiteral("left out");
}

void tst_ReadingEnd::failureKind()
{
    QFETCH(ReadingFailure, failure);
    QFETCH(QString, kind);
    QCOMPARE(::failureKind(failure), kind);
}

QTEST_GUILESS_MAIN(tst_ReadingEnd)
#include "tst_readingend.moc"
