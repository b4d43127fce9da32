#include <QtTest>

// Run by tst_functiontimeout: one test function of three rows that together, not alone, take
// longer than the bound that the test sets.
class FunctionTimeoutHelper : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("first") << 400;
        QTest::newRow("second") << 400;
        QTest::newRow("third") << 400;
    }

    void rows()
    {
        QFETCH(int, milliseconds);
        QTest::qSleep(milliseconds);
    }
};

QTEST_GUILESS_MAIN(FunctionTimeoutHelper)
#include "functiontimeouthelper.moc"
