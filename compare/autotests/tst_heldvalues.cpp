/*
 * Feeds a HeldDomValues the calls a DOM reading would make, replays them into a RecordingSink and
 * compares the two records field by field. The same Recorded type describes what goes in and what
 * comes out. Each row is one reading: its values, whether it started, and the failure that ended
 * it, if there was one. A second replay then shows that the first one emptied the store.
 */
#include "comparison/heldvalues.h"

#include <QtTest>

using namespace XmlLineBreaks;

// The DOM's values come back from where they were held exactly as they were given: text,
// names, positions, whether the element has the attribute, and the failure after them, all as
// the reading they were given for.
class tst_HeldValues : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

namespace {

// An aggregate, so the order of the fields matters to the rows: those with three initializers
// leave started at its default of true.
struct Recorded
{
    QVector<ReportedValue> values;
    bool failed = false;
    ReadingEnd error;
    bool started = true; // a DOM whose file cannot be opened fails without
};

class RecordingSink : public ReadingSink
{
public:
    void started(Reading reading) override
    {
        recorded.started = true;
        readings.append(reading);
    }
    void valueRead(Reading reading, const ReportedValue &value) override
    {
        recorded.values.append(value);
        readings.append(reading);
    }
    void failed(Reading reading, const ReadingEnd &end) override
    {
        recorded.failed = true;
        recorded.error = end;
        readings.append(reading);
    }

    // Here started begins as false, against the type's default, so that it turns true through a
    // replayed call to started() and not by itself.
    Recorded recorded { {}, false, {}, false };
    // Filled by all three callbacks, so an empty list proves that a replay made no call at all.
    QVector<Reading> readings; // of each call, in order
};

ReportedValue value(qint64 index, const QString &element, const QString &attribute,
                    const QString &text, bool has = true)
{
    ReportedValue reported;
    reported.elementIndex = index;
    reported.lineNumber = index + 2;
    reported.columnNumber = index * 3;
    reported.elementName = element;
    reported.attributeName = attribute;
    reported.value = text;
    reported.hasAttribute = has;
    return reported;
}

} // namespace

// Lets QTest carry a Recorded through addColumn() and QFETCH. The macro has to stand at global
// scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(Recorded)

void tst_HeldValues::replay_data()
{
    QTest::addColumn<Recorded>("given");

    const QString valid = QStringLiteral("VALID_ELEMENT");
    const QString text = QStringLiteral("TEXT");
    QTest::newRow("nothing") << Recorded();
    // Index 1 comes twice, for two attributes of one element, and then the index jumps to 5. The
    // first element's names return after others were used, and the last text has a character
    // outside Latin-1.
    QTest::newRow("values, names repeated") << Recorded {
        { value(0, valid, text, QStringLiteral("first\nline")),
          value(1, QStringLiteral("p:INVALID_ELEMENT"), text, QStringLiteral("second")),
          value(1, QStringLiteral("p:INVALID_ELEMENT"), QStringLiteral("CODE"),
                QStringLiteral("E1")),
          value(5, valid, text, QStringLiteral("third \u20AC")) },
        false,
        {}
    };
    // The first two texts are both empty, so hasAttribute alone tells an empty attribute from an
    // absent one. The third shows that text after empty values is still found at its right place.
    QTest::newRow("empty and absent values")
            << Recorded { { value(0, valid, text, QString()),
                            value(1, valid, text, QString(), false),
                            value(2, valid, text, QStringLiteral("after them")) },
                          false,
                          {} };
    // The sink must see failed() without a started() before it, as started is false here.
    QTest::newRow("failure alone")
            << Recorded { {},
                          true,
                          ReadingEnd::failedWith(ReadingFailure::ParseError,
                                                 QStringLiteral("No such file or directory")),
                          false };
    QTest::newRow("values, then a failure")
            << Recorded { { value(0, valid, text, QStringLiteral("a")),
                            value(7, valid, text, QStringLiteral("b")) },
                          true,
                          ReadingEnd::failedWith(ReadingFailure::ParseError,
                                                 QStringLiteral("unexpected end of file"), 12, 4) };
}

void tst_HeldValues::replay()
{
    QFETCH(Recorded, given);
    HeldDomValues held;
    if (given.started)
        held.started(Reading::Dom);
    for (const ReportedValue &reported : qAsConst(given.values))
        held.valueRead(Reading::Dom, reported);
    if (given.failed)
        held.failed(Reading::Dom, given.error);

    RecordingSink sink;
    held.replay(sink);
    const Recorded &replayed = sink.recorded;
    // The sizes are compared first because at(i) below needs an index within both lists.
    QCOMPARE(replayed.values.size(), given.values.size());
    for (int i = 0; i < given.values.size(); ++i) {
        const ReportedValue &expected = given.values.at(i);
        const ReportedValue &actual = replayed.values.at(i);
        QCOMPARE(actual.elementIndex, expected.elementIndex);
        QCOMPARE(actual.lineNumber, expected.lineNumber);
        QCOMPARE(actual.columnNumber, expected.columnNumber);
        QCOMPARE(actual.elementName, expected.elementName);
        QCOMPARE(actual.attributeName, expected.attributeName);
        QCOMPARE(actual.value, expected.value);
        QCOMPARE(actual.hasAttribute, expected.hasAttribute);
    }
    QCOMPARE(replayed.started, given.started);
    QCOMPARE(replayed.failed, given.failed);
    QCOMPARE(replayed.error.failed, given.error.failed);
    QCOMPARE(int(replayed.error.failure), int(given.error.failure));
    QCOMPARE(replayed.error.message, given.error.message);
    QCOMPARE(replayed.error.lineNumber, given.error.lineNumber);
    QCOMPARE(replayed.error.columnNumber, given.error.columnNumber);

    // Everything comes back as the DOM's, the collector's fifth column.
    for (Reading reading : qAsConst(sink.readings))
        QCOMPARE(int(reading), int(Reading::Dom));

    // What was held is gone: a second replay yields nothing.
    RecordingSink empty;
    // A fresh sink is used, since the first one still holds the calls of the first replay.
    held.replay(empty);
    QVERIFY(empty.readings.isEmpty());
}

QTEST_GUILESS_MAIN(tst_HeldValues)
#include "tst_heldvalues.moc"
