/*
 * Checks the rules' documentation page against the table it is generated from, and the lookup of a
 * rule by code or name. rulesPage() renders the table, and the result is either compared with the
 * file in the source tree or written over it.
 */
#include "lint/rulepages.h"

#include <QtTest>

#include <QFile>

using namespace XmlLineBreaks;

// docs/rules.md is the rules' pages as the table makes them: a row's text and its page cannot
// drift apart. XML_WRITE_RULES_PAGE=1 writes the page anew instead.
class tst_RulePages : public QObject
{
    Q_OBJECT

private slots:
    void pageOfTheTable();
    void findRule_data();
    void findRule();
};

void tst_RulePages::pageOfTheTable()
{
    const QString path = QStringLiteral(SOURCE_DIR "/docs/rules.md");
    const QByteArray made = rulesPage().toUtf8();
    // Only the variable's presence counts, so a value of 0 also rewrites the page. This path
    // returns before the comparison and the heading checks.
    if (qEnvironmentVariableIsSet("XML_WRITE_RULES_PAGE")) {
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(page.write(made), qint64(made.size()));
        return;
    }
    QFile page(path);
    // Opened without QIODevice::Text, so the comparison is byte for byte, line ends included.
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.errorString()));
    const QByteArray written = page.readAll();
    QVERIFY2(written == made,
             "docs/rules.md is not the rules' table: XML_WRITE_RULES_PAGE=1 tst_rulepages "
             "writes it anew");
    // Each rule has its section, under the heading its link names.
    for (const RuleInfo &rule : ruleTable) {
        // The line feeds on both sides demand a whole line. For XLB900 that is "## XLB900
        // parse-error", and its link must end in "#xlb900-parse-error".
        const QString heading = QStringLiteral("\n## %1 %2\n").arg(rule.code, rule.name);
        QVERIFY2(written.contains(heading.toUtf8()), qPrintable(heading));
        QVERIFY(rulePageUri(rule).endsWith(QLatin1Char('#') + QString(rule.code).toLower()
                                           + QLatin1Char('-') + rule.name));
    }
}

// A code is found in either case, a name only as spelled in the table.
void tst_RulePages::findRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code"); // empty: none
    QTest::newRow("a code") << "XLB004"
                            << "XLB004";
    QTest::newRow("a code in small letters") << "xlb001"
                                             << "XLB001";
    QTest::newRow("a name") << "parse-error"
                            << "XLB900";
    QTest::newRow("a name in capitals") << "PARSE-ERROR" << QString();
    QTest::newRow("unknown") << "XLB999" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_RulePages::findRule()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    // Qualified because the test's own slot of the same name would hide the function.
    const RuleInfo *rule = XmlLineBreaks::findRule(name);
    // No rule found gives a null pointer, compared as an empty string.
    QCOMPARE(rule ? QString(rule->code) : QString(), code);
}

QTEST_GUILESS_MAIN(tst_RulePages)
#include "tst_rulepages.moc"
