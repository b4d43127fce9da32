#include <QtTest>

// Run by tst_functiontimeout: one test function whose second row alone takes longer than the
// bound that the test sets.
class FunctionTimeoutHelper : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("first") << 100;
        QTest::newRow("second") << 3000;
        QTest::newRow("third") << 100;
    }

    void rows()
    {
        QFETCH(int, milliseconds);
        QTest::qSleep(milliseconds);
    }
};

QTEST_GUILESS_MAIN(FunctionTimeoutHelper)
#include "functiontimeouthelper.moc"
