/*
 * Runs small XML documents through the break finder and the fixer, and builds suppression comments
 * and parses them back. Findings and fixes share the same two inputs: everything() selects what is
 * read, and rulesOf() turns a row's short list of codes into the rules in force. The finder's
 * results are flattened to strings holding line, column and code, so both position and order of
 * reporting are compared; the fixer's output is collected in memory and compared byte for byte.
 * The comment test needs no document: it goes from rule names to comment text and back. The rows
 * share no state, so they can be added or moved freely.
 */
#include "lint/breakfinder.h"
#include "lint/documentfix.h"
#include "lint/suppressions.h"

#include <QTest>

using namespace XmlLineBreaks;

// The rules a check reports and the comments in the document that turn them off, against what
// is found and what the fix writes.
class tst_Suppressions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the plain slot once for each row its _data slot adds. QFETCH finds a column by
    // its name and type, so a change to an addColumn call needs the same change in the paired
    // slot.
    void findings_data();
    void findings();
    void fix_data();
    void fix();
    void comment_data();
    void comment();
};

namespace {

// Every attribute of every element, as --check takes them.
ReadingSelection everything()
{
    ReadingSelection selection;
    // With both flags set, rows can use short made-up names such as e and a: whether a break is
    // reported then rests on the rules and comments alone.
    selection.allElements = true;
    selection.allAttributes = true;
    return selection;
}

// The defaults with the unused suppressions' rule, unless codes say otherwise: "+XLB006"
// adds, "-XLB004" takes away, a bare code replaces the defaults.
RuleSet rulesOf(const QStringList &codes)
{
    RuleSet rules = RuleSet::defaults();
    // Added by hand so that a row with an empty list also sees the findings about comments that
    // suppress nothing. Rows that don't want them pass "-XLB006".
    rules.insert(Rule::UnusedSuppression);
    // Makes the set be cleared once, at the first bare code: "XLB001" then "XLB002" ends with
    // both. Signed codes before the first bare one are lost with the clearing, so in a mixed list
    // the bare codes must come first.
    bool replaced = false;
    for (const QString &code : codes) {
        // Reads the first character unchecked, so a code must not be an empty string.
        const QChar sign = code.at(0);
        const RuleInfo *info =
                findRule(sign == QLatin1Char('+') || sign == QLatin1Char('-') ? code.mid(1) : code);
        // Ends the whole run: a mistyped code in a row would otherwise test another set of rules
        // than the row says.
        if (!info)
            qFatal("no rule %s", qPrintable(code));
        if (sign == QLatin1Char('-')) {
            rules.remove(info->rule);
        } else if (sign == QLatin1Char('+')) {
            rules.insert(info->rule);
        } else {
            // Clearing also drops the rule inserted above for unused suppressions: { "XLB004" }
            // leaves the tab rule and nothing else.
            if (!replaced)
                rules = RuleSet();
            replaced = true;
            rules.insert(info->rule);
        }
    }
    return rules;
}

} // namespace

// Columns count from 1, and a tab is one column. A literal line feed inside a value ends a line
// too, so what follows it is numbered from the next line. When a document is edited, the positions
// of all later findings in its row have to be counted again.
void tst_Suppressions::findings_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("rules");
    // "LINE:COLUMN CODE", in the order reported.
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("next tag, one rule")
            << QByteArray("<r>\n"
                          "<!-- xmllinebreaks-disable-next-tag XLB004 -->\n"
                          "<e a=\"x\ty\" b=\"p\tq\n\"/>\n"
                          "<e a=\"\t\"/></r>")
            << none << QStringList { "3:18 XLB001", "5:7 XLB004" };
    // A rule's name serves as well as its code, the spaces inside the comment delimiters are
    // optional, and the text after the semicolon is not taken for another rule name.
    QTest::newRow("next tag, by name, with a reason")
            << QByteArray("<r><!--xmllinebreaks-disable-next-tag literal-tab;meant--><e a=\"\t\"/>"
                          "</r>")
            << none << QStringList();
    QTest::newRow("next tag, every rule") << QByteArray(
            "<r><!-- xmllinebreaks-disable-next-tag --><e a=\"\t\n\"/><e a=\"\t\"/></r>")
                                          << none << QStringList { "2:10 XLB004" };
    // The tab in r alone is enough to make a comment without codes used, so no XLB006 is expected
    // beside the child's finding.
    QTest::newRow("only the next tag, not its children")
            << QByteArray("<!-- xmllinebreaks-disable-next-tag -->\n<r a=\"\t\"><e a=\"\t\"/></r>")
            << none << QStringList { "2:16 XLB004" };
    QTest::newRow("next tag of an element the selection leaves out")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag --><e a=\"\t\"/></r>")
            << QStringList { "-XLB004" } << QStringList { "1:4 XLB006" };
    // Comments add up until the next start tag: the first covers the line feed, the second the
    // tab, and since both are used neither is reported.
    QTest::newRow("two comments hold for one tag")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB001 -->\n"
                          "<!-- xmllinebreaks-disable-next-tag XLB004 --><e a=\"\t\n\"/></r>")
            << none << QStringList();
    QTest::newRow("whole file") << QByteArray(
            "<?xml version=\"1.0\"?>\n<!-- xmllinebreaks-disable-file XLB004 -->\n"
            "<r a=\"\t\"><e a=\"\t\n\"/></r>")
                                << none << QStringList { "3:17 XLB001" };
    // The misplaced comment neither holds for what follows nor for the tab before it, and is
    // itself reported between the two, in document order.
    QTest::newRow("whole file after the first element is not one")
            << QByteArray("<r a=\"\t\"><!-- xmllinebreaks-disable-file --><e a=\"\t\"/></r>")
            << none << QStringList { "1:7 XLB004", "1:10 XLB006", "1:51 XLB004" };
    // The tab is suppressed by XLB004, yet the comment is reported: one named rule that matches
    // nothing, here XLB001, is enough.
    QTest::newRow("unused, reported where it stands")
            << QByteArray("<r>\n  <!-- xmllinebreaks-disable-next-tag XLB001, XLB004 -->\n"
                          "  <e a=\"\t\"/></r>")
            << none << QStringList { "2:3 XLB006" };
    QTest::newRow("unused next tag before the first element, where it stands")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- xmllinebreaks-disable-next-tag XLB002 -->"
                          "\n<r a=\"\t\"/>")
            << none << QStringList { "2:1 XLB006", "3:7 XLB004" };
    // The order is not that of the positions here: a comment for the whole file can be known as
    // unused only when the document has ended, so its finding at 1:1 follows the one at 2:7.
    QTest::newRow("unused whole file, after the findings")
            << QByteArray("<!-- xmllinebreaks-disable-file XLB002 -->\n<r a=\"\t\"/>") << none
            << QStringList { "2:7 XLB004", "1:1 XLB006" };
    QTest::newRow("unused, not reported by default")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag --><e/></r>")
            << QStringList { "-XLB006" } << QStringList();
    QTest::newRow("of a rule left out is unused")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB004 --><e a=\"\t\"/></r>")
            << QStringList { "-XLB004" } << QStringList { "1:4 XLB006" };
    QTest::newRow("no tag follows") << QByteArray("<r/><!-- xmllinebreaks-disable-next-tag -->")
                                    << none << QStringList { "1:5 XLB006" };
    // The unknown code is reported at the comment, while the known one beside it still works: the
    // tab gives no finding.
    QTest::newRow("unknown rule") << QByteArray(
            "<r><!-- xmllinebreaks-disable-next-tag XLB004 XLB099 --><e a=\"\t\"/></r>")
                                  << none << QStringList { "1:4 XLB006" };
    // The port report's codes are known, and none of the check's: neither unknown nor unused.
    QTest::newRow("a port report's code")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLP001 --><e a=\"\t\"/></r>")
            << none << QStringList { "1:56 XLB004" };
    QTest::newRow("a port report's code beside a rule")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLP001, XLB004 --><e a=\"\t\"/>"
                          "<e a=\"\t\"/></r>")
            << none << QStringList { "1:74 XLB004" };
    // A misspelt directive suppresses nothing, so both the comment and the tab are reported.
    // Compare the row on other comments below, where neither comment is taken for a directive and
    // nothing is said of them.
    QTest::newRow("unknown directive")
            << QByteArray("<r><!-- xmllinebreaks-disable-nexttag --><e a=\"\t\"/></r>") << none
            << QStringList { "1:4 XLB006", "1:48 XLB004" };
    QTest::newRow("in CDATA is no comment")
            << QByteArray("<r><![CDATA[<!-- xmllinebreaks-disable-next-tag -->]]><e a=\"\t\"/></r>")
            << none << QStringList { "1:61 XLB004" };
    QTest::newRow("in a value is no comment")
            << QByteArray("<r><e c=\"&lt;!-- xmllinebreaks-disable-next-tag --&gt;\"/>"
                          "<e a=\"\t\"/></r>")
            << none << QStringList { "1:64 XLB004" };
    QTest::newRow("other comments are none")
            << QByteArray("<r><!-- disable-next-tag --><!--xmllinebreaks--><e a=\"\t\"/></r>")
            << none << QStringList { "1:55 XLB004" };
    // An element that a reference in content brings is reported at the reference, as the
    // content of the element whose start tag holds it: the suppression of that tag holds for
    // it, and is used by it, once the element has ended. One just before the reference is
    // for the next start tag in the file; one in the entity's text is in the DTD, and none.
    const QByteArray brings(
            "<!DOCTYPE r [<!ENTITY e \"<x a='\t'/>\">"
            "<!ENTITY c \"<!-- xmllinebreaks-disable-next-tag --><y a='\t'/>\">]>\n");
    // Both references inside s are covered, the one after its end tag is not. The tab in s itself
    // falls under XLB004, which the comment does not name. The tab in the entity's x shows up only
    // as XLB005, at the reference.
    QTest::newRow("next tag: the references in its content")
            << brings
                    + "<r><!-- xmllinebreaks-disable-next-tag XLB005 -->\n"
                      "<s b=\"\t\">&e;<t/>&e;</s>&e;</r>"
            << none << QStringList { "3:7 XLB004", "3:24 XLB005" };
    QTest::newRow("next tag: used by a reference alone, after other findings") << brings
                    + "<r><!-- xmllinebreaks-disable-next-tag XLB005 -->\n"
                      "<s><t a=\"\t\"/>&e;</s></r>" << none << QStringList { "3:10 XLB004" };
    // Whether the comment is used is settled only at the end tag of s, yet its finding comes
    // before the tab inside s. Findings in the content therefore have to wait until the element
    // has ended.
    QTest::newRow("next tag: unused, before the findings in its content")
            << brings
                    + "<r><!-- xmllinebreaks-disable-next-tag XLB005, XLB002 -->\n"
                      "<s><t a=\"\t\"/></s>&e;</r>"
            << none << QStringList { "2:4 XLB006", "3:10 XLB004", "3:18 XLB005" };
    // The reference belongs to the content of r, whose start tag is already past, so the comment
    // waits for s. There it finds a tab but no reference and is reported as unused.
    QTest::newRow("next tag: a comment before the reference is for the next tag")
            << brings + "<r><!-- xmllinebreaks-disable-next-tag XLB005 -->&e;<s a=\"\t\"/></r>"
            << none << QStringList { "2:4 XLB006", "2:50 XLB005", "2:59 XLB004" };
    QTest::newRow("next tag: a comment before the reference, no tag follows")
            << brings + "<r><!-- xmllinebreaks-disable-next-tag -->&e;</r>" << none
            << QStringList { "2:4 XLB006", "2:43 XLB005" };
    QTest::newRow("in an entity's text is no suppression")
            << brings + "<r>&c;<s a=\"\t\"/></r>" << none
            << QStringList { "2:4 XLB005", "2:13 XLB004" };
    QTest::newRow("whole file: the references too")
            << brings + "<!-- xmllinebreaks-disable-file XLB005 --><r>&e;</r>" << none
            << QStringList();
    QTest::newRow("selection: references left out")
            << brings + "<r>&e;</r>" << QStringList { "-XLB005" } << QStringList();
    // A bare code replaces the defaults, so the line feed and carriage returns beside the tab go
    // unreported.
    QTest::newRow("selection: only tabs")
            << QByteArray("<r a=\"\t\n\r\n\r\"/>") << QStringList { "XLB004" }
            << QStringList { "1:7 XLB004" };
    QTest::newRow("selection: all but tabs")
            << QByteArray("<r a=\"\t\n\"/>") << QStringList { "-XLB004" }
            << QStringList { "1:8 XLB001" };
}

void tst_Suppressions::findings()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, rules);
    QFETCH(QStringList, expected);

    BreakFinderOptions options;
    options.rules = rulesOf(rules);
    QStringList found;
    const BreakSearch search =
            findLiteralBreaks(document, everything(), options, [&](const Diagnostic &diagnostic) {
                // QVERIFY returns from the lambda only: a failure is recorded, and the search goes
                // on to its end.
                QVERIFY(!diagnostic.kept);
                found.append(QStringLiteral("%1:%2 %3")
                                     .arg(diagnostic.lineNumber)
                                     .arg(diagnostic.columnNumber)
                                     .arg(diagnostic.code()));
            });
    // Checked before the findings, so that a document that could not be read shows its own error
    // rather than a puzzling difference between two lists.
    QVERIFY2(!search.failed, qPrintable(search.error.message()));
    QCOMPARE(found, expected);
}

void tst_Suppressions::fix_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("suppressed in one tag, fixed in the next")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB004 --><e a=\"\t\"/>"
                          "<e a=\"\t\"/></r>")
            << QStringList()
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB004 --><e a=\"\t\"/>"
                          "<e a=\"&#9;\"/></r>");
    // Only the break between x and y changes, and its carriage return and line feed become a
    // single &#10;. The tabs on both sides of it stay, so one value holds fixed and kept breaks
    // together.
    QTest::newRow("a break kept beside a fixed one in one value")
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB004 -->"
                          "<e a=\"\tx\r\ny\t\" b=\"\t\"/></r>")
            << QStringList()
            << QByteArray("<r><!-- xmllinebreaks-disable-next-tag XLB004 -->"
                          "<e a=\"\tx&#10;y\t\" b=\"\t\"/></r>");
    // With the tab rule out of the set, tabs stay without a comment asking for it. The line feed
    // and the lone carriage return each become &#10;.
    QTest::newRow("a rule left out")
            << QByteArray("<r a=\"\t\n\t\r\"/>") << QStringList { "-XLB004" }
            << QByteArray("<r a=\"\t&#10;\t&#10;\"/>");
    // Three neighbours in one value are treated differently: the reference and the tab stay as
    // written, the line feed after y is replaced. The reference must not be expanded on the way.
    QTest::newRow("a suppressed break from an entity beside a fixed one")
            << QByteArray("<!DOCTYPE r [<!ENTITY br \"&#10;\">]><r>"
                          "<!-- xmllinebreaks-disable-next-tag XLB005 XLB004 -->"
                          "<e a=\"x&br;\ty\n\" b=\"\t\"/></r>")
            << QStringList()
            << QByteArray("<!DOCTYPE r [<!ENTITY br \"&#10;\">]><r>"
                          "<!-- xmllinebreaks-disable-next-tag XLB005 XLB004 -->"
                          "<e a=\"x&br;\ty&#10;\" b=\"\t\"/></r>");
    // The empty result means that no bytes were handed over, not that the document became empty:
    // with every break suppressed, the fixer writes nothing at all.
    QTest::newRow("whole file, nothing to fix")
            << QByteArray("<!--xmllinebreaks-disable-file--><r a=\"\t\n\"/>") << QStringList()
            << QByteArray();
}

// The fix leaves the comments and the suppressed breaks as written, and its verification takes
// the partly fixed tags.
void tst_Suppressions::fix()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, rules);
    QFETCH(QByteArray, expected);

    QByteArray fixed;
    const DocumentFix fix = fixDocument(
            document, everything(),
            [&fixed](const char *data, qint64 size) {
                // Appends, as the output may come in several pieces.
                fixed.append(data, int(size));
                return true;
            },
            rulesOf(rules));
    QVERIFY2(!fix.search.failed, qPrintable(fix.search.error.message()));
    // The message may be evaluated even when the check passes, so the conditional keeps an unset
    // failure from being dereferenced.
    QVERIFY2(!fix.failure, qPrintable(fix.failure ? fix.failure->message() : QString()));
    QCOMPARE(fixed, expected);
}

void tst_Suppressions::comment_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every rule") << QStringList() << false
                                << QStringLiteral("<!-- xmllinebreaks-disable-next-tag -->");
    // Given as a code and a name, in the opposite order: the comment lists codes only, sorted,
    // whatever way the rules were named.
    QTest::newRow("two rules") << QStringList { "XLB004", "literal-line-feed" } << false
                               << QStringLiteral(
                                          "<!-- xmllinebreaks-disable-next-tag XLB001, XLB004 -->");
    QTest::newRow("the file") << QStringList { "XLB002" } << true
                              << QStringLiteral("<!-- xmllinebreaks-disable-file XLB002 -->");
}

// The comment an editor inserts, and that it reads back as the same suppression.
void tst_Suppressions::comment()
{
    QFETCH(QStringList, rules);
    QFETCH(bool, file);
    QFETCH(QString, expected);

    const NamedRules named = namedRules(rules);
    // A name that was not recognized would be missing from the rules, and the comparison below
    // would then test less than the row says.
    QVERIFY(named.unknown.isEmpty());
    const SuppressionScope scope = file ? SuppressionScope::File : SuppressionScope::NextTag;
    const QString comment = suppressionComment(named.rules, scope);
    QCOMPARE(comment, expected);
    // Takes off the four characters that open the comment and the three that close it, since the
    // parser is given the inside alone. For the file row, 42 characters leave 35, with the space
    // at each end. The view points into comment, which has to stay alive and unchanged during the
    // call.
    const std::optional<Suppression> read =
            parseSuppression(QStringView(comment).mid(4, comment.size() - 7));
    // Has to come before the lines below, which dereference the optional.
    QVERIFY(read);
    QCOMPARE(read->scope, scope);
    // No codes in the comment means every rule, so the flag must be set exactly when the row lists
    // none.
    QCOMPARE(read->everyRule, rules.isEmpty());
    QVERIFY(read->rules == named.rules);
    QVERIFY(read->unknownNames.isEmpty() && read->problem.isEmpty());
}

// A console application object is enough, as nothing here needs a display. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(tst_Suppressions)
#include "tst_suppressions.moc"
