/*
 * Checks the checker itself: it feeds hand-written runs to `firstFormViolation` and single texts
 * to `quotedStringFault`, without starting a reader. The good lines come mostly from
 * `ExpectedLines`, while broken ones are spelled out or put in the wrong place. An empty result
 * means well-formed. The table rows pair an input with its verdict, and a last test alters the
 * message type and category, which the tables hold constant.
 */
#include "expectedlines.h"
#include "messageform.h"

#include <QtTest>

// The checker that the corpus, hostile-document and fuzzing runs rely on: it must accept every
// shape a run may take and name the first line that breaks one.
class tst_MessageForm : public QObject
{
    Q_OBJECT

private slots:
    void wholeRuns_data();
    void wholeRuns();
    void quotedStrings_data();
    void quotedStrings();
    void otherMessageKinds();
};

namespace {

// These are set during static initialisation, so the functions called here must not rely on a
// global of another source file that may not be constructed yet.
const QString header1 = ExpectedLines::header(Reading::Preprocessed);
const QString header2 = ExpectedLines::header(Reading::Replacement);
const QString header3 = ExpectedLines::header(Reading::Plain);
const QString header4 = ExpectedLines::header(Reading::Simple);
const QString streamError = ExpectedLines::streamError("Oops.");
const QString simpleError = ExpectedLines::simpleError();
const QString streamOpenFailure = ExpectedLines::openFailure(Reading::Plain);

// Gives every text the same type, category and source file, so that a row can fail only through
// its texts and their order.
QList<MessageRecorder::Message> debugMessages(const QStringList &texts)
{
    QList<MessageRecorder::Message> messages;
    for (const QString &text : texts)
        messages.append({ QtDebugMsg, QStringLiteral("default"), true,
                          QStringLiteral("src/readinglog.cpp"), text });
    return messages;
}

} // namespace

// In the expected faults, messages count from 1, and the reading is the one the checker had
// reached when it refused the message.
void tst_MessageForm::wholeRuns_data()
{
    QTest::addColumn<QStringList>("texts");
    // A part of the expected violation; empty when the run is well-formed.
    QTest::addColumn<QString>("fault");

    // The value holds a backslash and an n, not a line feed: reports carry their values in escaped
    // form.
    const QString plainReport = QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: \"a\\nb\"");
    const QString processedReport =
            QStringLiteral("\"INVALID_ELEMENT\" TEXT attribute (processed): \"a&#10;b\"");
    const QStringList empty = { header1, header2, header3, header4 };

    QTest::newRow("four empty readings") << empty << QString();
    QTest::newRow("reports and errors")
            << QStringList { header1,         plainReport, streamError, header2,
                             processedReport, header3,     plainReport, plainReport,
                             streamError,     header4,     plainReport, simpleError }
            << QString();
    // Reading 1 may be absent altogether, the other three may not; this is why the row without
    // messages complains of reading 2.
    QTest::newRow("no preprocessed text") << QStringList(empty.mid(1)) << QString();
    QTest::newRow("nothing opens") << ExpectedLines::wholeRunOfOpenFailures() << QString();
    // The failure line may stand in place of the header (readings 1 and 4), straight after it
    // (reading 3) or after a report (reading 2).
    QTest::newRow("too large for reading 1, out of memory in the others")
            << QStringList { ExpectedLines::readFailure(Reading::Preprocessed),
                             header2,
                             processedReport,
                             ExpectedLines::outOfMemory(Reading::Replacement),
                             header3,
                             ExpectedLines::outOfMemory(Reading::Plain),
                             ExpectedLines::outOfMemory(Reading::Simple) }
            << QString();
    // `processedReport` would be fine one message earlier; the failure line has closed reading 2,
    // so only the next reading may follow.
    QTest::newRow("a report after running out of memory") << QStringList {
        header1,         header2, ExpectedLines::outOfMemory(Reading::Replacement),
        processedReport, header3, header4
    } << QStringLiteral("message 4");

    QTest::newRow("no message") << QStringList() << QStringLiteral("without reading 2");
    QTest::newRow("last reading missing")
            << QStringList(empty.mid(0, 3)) << QStringLiteral("without reading 4");
    // After `header1` only a report, an ending line or `header2` fits, so `header3` is judged as a
    // line of reading 1.
    QTest::newRow("readings out of order")
            << QStringList { header1, header3, header2, header4 }
            << QStringLiteral("message 2 (reading 1): not a report line");
    QTest::newRow("a line after the simple reader's error")
            << QStringList { header1, header2, header3, header4, simpleError, plainReport }
            << QStringLiteral("message 6 (reading 4): a message after the last reading's error");
    // The first error ends reading 1, so the second is already measured against reading 2.
    QTest::newRow("two error lines")
            << QStringList { header1, streamError, streamError, header2, header3, header4 }
            << QStringLiteral("message 3 (reading 2): neither the header");
    QTest::newRow("a report after the error")
            << QStringList { header1, streamError, plainReport, header2, header3, header4 }
            << QStringLiteral("message 3");
    QTest::newRow("the simple reader's error in a stream reading")
            << QStringList { header1, simpleError, header2, header3, header4 }
            << QStringLiteral("message 2 (reading 1): not a report line");
    // The same line is accepted in reading 2. Here " (processed)" stands where the plain label
    // must go on with its colon.
    QTest::newRow("processed label in reading 3")
            << QStringList { header1, header2, header3, processedReport, header4 }
            << QStringLiteral("message 4 (reading 3): not a report line (the element name is not "
                              "followed by \" TEXT attribute: \")");
    QTest::newRow("another element name")
            << QStringList { header1, QStringLiteral("\"ROOT\" TEXT attribute: \"x\""), header2,
                             header3, header4 }
            << QStringLiteral("neither VALID_ELEMENT nor INVALID_ELEMENT");
    QTest::newRow("unquoted value")
            << QStringList { header1, QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: x"),
                             header2, header3, header4 }
            << QStringLiteral("value: not enclosed in double quotes");
    QTest::newRow("trailing space")
            << QStringList { header1, QStringLiteral("\"VALID_ELEMENT\" TEXT attribute: \"x\" "),
                             header2, header3, header4 }
            << QStringLiteral("value: not enclosed in double quotes");
    QTest::newRow("unquoted error string")
            << QStringList { header1,
                             QStringLiteral("Error parsing XML with QXmlStreamReader: Oops."),
                             header2, header3, header4 }
            << QStringLiteral("error string: not enclosed in double quotes");
    // Headers must match exactly. As reading 1 is optional, the altered line is taken for a failed
    // start of reading 2.
    QTest::newRow("header with a trailing space")
            << QStringList { header1 + QLatin1Char(' '), header2, header3, header4 }
            << QStringLiteral("message 1 (reading 2): neither the header");
}

void tst_MessageForm::wholeRuns()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, fault);

    const QString violation = firstFormViolation(debugMessages(texts));
    // The empty case needs its own branch: every string contains the empty one, so `contains`
    // would pass whatever the violation.
    if (fault.isEmpty())
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    else
        QVERIFY2(violation.contains(fault), qPrintable(violation));
}

void tst_MessageForm::quotedStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wellFormed");

    // clang-format off
    QTest::newRow("empty") << QStringLiteral("\"\"") << true;
    // Once C++ has read the literal, each escape is a backslash and one character, as in a logged
    // line.
    QTest::newRow("escapes") << QStringLiteral("\"\\\" \\\\ \\b \\f \\n \\r \\t\"") << true;
    QTest::newRow("code units") << QStringLiteral("\"\\u0000 \\uFFFF \\U0010FFFF\"") << true;
    // A character outside the BMP is a surrogate pair in a QString; the pair may stand raw, unlike
    // the lone half in the last row.
    QTest::newRow("printable, outside the BMP") << QString::fromUtf8("\"\xF0\x9F\x98\x80\"") << true;
    // One character is both first and last here, so looking at the two ends alone would accept it.
    QTest::newRow("lone quote") << QStringLiteral("\"") << false;
    QTest::newRow("no closing quote") << QStringLiteral("\"abc") << false;
    // The final quote belongs to the escape before it, which leaves the string unclosed.
    QTest::newRow("escaped closing quote") << QStringLiteral("\"abc\\\"") << false;
    QTest::newRow("inner quote") << QStringLiteral("\"a\"b\"") << false;
    // `\b` is a valid escape; the fault is the backslash right before the final quote.
    QTest::newRow("lone backslash") << QStringLiteral("\"a\\b\\\"") << false;
    QTest::newRow("unknown escape") << QStringLiteral("\"\\x41\"") << false;
    QTest::newRow("short code unit") << QStringLiteral("\"\\u12\"") << false;
    QTest::newRow("lower-case hex") << QStringLiteral("\"\\u00ff\"") << false;
    QTest::newRow("raw line feed") << QStringLiteral("\"a\nb\"") << false;
    // The literal is split because `\x` takes every hex digit that follows, and "b" is one.
    QTest::newRow("raw control character") << QStringLiteral("\"a\x01" "b\"") << false;
    QTest::newRow("raw lone surrogate") << QString(QLatin1Char('"')) + QChar(0xD800) + QLatin1Char('"') << false;
    // clang-format on
}

void tst_MessageForm::quotedStrings()
{
    QFETCH(QString, text);
    QFETCH(bool, wellFormed);

    // Only the verdict is compared, so the wording of a fault can change freely.
    QCOMPARE(quotedStringFault(text).isEmpty(), wellFormed);
}

void tst_MessageForm::otherMessageKinds()
{
    QList<MessageRecorder::Message> messages =
            debugMessages({ header1, header2, header3, header4 });
    // The message is `header3`, yet reading 2 is named: the type is checked before the text can
    // move the checker on.
    messages[2].type = QtWarningMsg;
    QVERIFY(firstFormViolation(messages).contains(
            QLatin1String("message 3 (reading 2): not a debug message")));
    // Restored first, since only the first violation is returned and message 3 would hide message
    // 4.
    messages[2].type = QtDebugMsg;
    messages[3].category = QStringLiteral("qt.xml");
    QVERIFY(firstFormViolation(messages).contains(
            QLatin1String("message 4 (reading 3): category")));
}

QTEST_GUILESS_MAIN(tst_MessageForm)
#include "tst_messageform.moc"
