#include "lint/breakfinder.h"
#include "lint/rules.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

using namespace XmlLineBreaks;

// The rule table's rows against what they claim: codes and names, what XML makes of each
// rule's characters, and that the finder finds them as the row says, in each kind of encoding.
class tst_Rules : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void order();
    void characters_data();
    void characters();
    void found_data();
    void found();
    void fromEntity_data();
    void fromEntity();
    void ends_data();
    void ends();
};

namespace {

QString writtenOf(const RuleInfo &info)
{
    return QString::fromUtf16(info.written.data(), int(info.written.size()));
}

// One row per rule, named by its code.
void addRuleRows(bool charactersOnly)
{
    QTest::addColumn<int>("row");
    for (size_t row = 0; row < ruleCount; ++row) {
        const RuleInfo &info = ruleTable[row];
        if (!charactersOnly || !info.written.empty())
            QTest::newRow(QString(info.code).toLatin1().constData()) << int(row);
    }
}

// What QXmlStreamReader reads, in a document of the text, as an element's text (with markup)
// or as the value of attribute a of the root element.
QString elementText(const QString &markup)
{
    QXmlStreamReader xml(QStringLiteral("<e>%1</e>").arg(markup));
    xml.readNextStartElement();
    const QString text = xml.readElementText();
    return xml.hasError() ? QStringLiteral("error: ") + xml.errorString() : text;
}

QString attributeValue(const QString &document)
{
    QXmlStreamReader xml(document);
    xml.readNextStartElement();
    const QString value = xml.attributes().value(QLatin1String("a")).toString();
    return xml.hasError() ? QStringLiteral("error: ") + xml.errorString() : value;
}

ReadingSelection everything()
{
    ReadingSelection selection;
    selection.allElements = true;
    selection.allAttributes = true;
    return selection;
}

QVector<Diagnostic> findingsIn(const QByteArray &bytes)
{
    QVector<Diagnostic> found;
    const BreakSearch search =
            findLiteralBreaks(bytes, everything(), BreakFinderOptions(),
                              [&found](const Diagnostic &diagnostic) { found.append(diagnostic); });
    if (search.failed)
        qWarning() << "the search failed:" << search.error.message();
    return found;
}

} // namespace

void tst_Rules::rows_data()
{
    addRuleRows(false);
}

// Each row's code and name are its own and have their form; its texts are there, and its parts
// agree with its message form.
void tst_Rules::rows()
{
    QFETCH(int, row);
    const RuleInfo &info = ruleTable[row];
    QCOMPARE(&ruleInfo(info.rule), &info);
    QCOMPARE(ruleRow(info.rule), size_t(row));

    static const QRegularExpression code(QStringLiteral("^XLB\\d{3}$"));
    static const QRegularExpression name(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
    QVERIFY2(code.match(info.code).hasMatch(), qPrintable(QString(info.code)));
    QVERIFY2(name.match(info.name).hasMatch(), qPrintable(QString(info.name)));
    for (size_t other = 0; other < ruleCount; ++other) {
        if (other == size_t(row))
            continue;
        QVERIFY(ruleTable[other].code != info.code);
        QVERIFY(ruleTable[other].name != info.name);
    }
    for (QLatin1String text : { info.shortDescription, info.fullDescription, info.help }) {
        QVERIFY(!text.isEmpty());
        QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(QString(text)));
    }

    const bool characters = !info.written.empty();
    switch (info.messageForm) {
    case MessageForm::Literal:
        // Its message names the characters, what readers make of them, and what to write.
        QVERIFY(characters);
        QVERIFY(!info.what.isEmpty() && !info.effect.isEmpty() && !info.advice.isEmpty());
        QVERIFY(!info.group.isEmpty());
        break;
    case MessageForm::FromEntity:
    case MessageForm::ReaderDetail:
        // No characters of its own in the value, and nothing for the fix to write.
        QVERIFY(!characters);
        QVERIFY(info.replacement.isEmpty());
        QCOMPARE(info.extent, Extent::None);
        QCOMPARE(info.lineEnd, LineEnd::None);
        break;
    }
    if (info.severity == Severity::Error)
        QCOMPARE(info.messageForm, MessageForm::ReaderDetail);
}

// allRules() is the table, in the order of the codes (SARIF lists them so).
void tst_Rules::order()
{
    const QVector<RuleInfo> rules = allRules();
    QCOMPARE(size_t(rules.size()), ruleCount);
    for (int i = 0; i < rules.size(); ++i) {
        QCOMPARE(rules.at(i).rule, ruleTable[i].rule);
        if (i > 0)
            QVERIFY2(rules.at(i - 1).code < rules.at(i).code,
                     qPrintable(QString(rules.at(i).code)));
    }
}

void tst_Rules::characters_data()
{
    addRuleRows(true);
}

// What the row says of its characters, against what Qt's stream reader makes of them: its
// replacement reads as what the characters read as where no normalisation makes a space of
// them (in text: CR LF and a lone CR as a line feed), its line end and extent say as much,
// and in a value they read as a space where the row says so.
void tst_Rules::characters()
{
    QFETCH(int, row);
    const RuleInfo &info = ruleTable[row];
    const QString written = writtenOf(info);
    const QString meant = elementText(written);
    QCOMPARE(attributeValue(QStringLiteral("<e a=\"%1\"/>").arg(info.replacement)), meant);

    const bool endsLine = meant.contains(QLatin1Char('\n'));
    QCOMPARE(info.lineEnd != LineEnd::None, endsLine);
    QCOMPARE(info.lineEnd == LineEnd::ReadAsLineFeed, endsLine && meant != written);
    QCOMPARE(info.extent, endsLine ? Extent::ToNextLine : Extent::OneCharacter);
    if (info.extent == Extent::OneCharacter)
        QCOMPARE(int(written.toUcs4().size()), 1);

    const QString read = attributeValue(QStringLiteral("<e a=\"x%1y\"/>").arg(written));
    QCOMPARE(info.evidence == Evidence::ReadAsSpace, read == QLatin1String("x y"));
}

void tst_Rules::found_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("encoding");
    // The finder's kinds of code units: UTF-8, UTF-16, a single-byte encoding, one decoded
    // whole.
    const QByteArray encodings[] = { "UTF-8", "UTF-16LE", "UTF-16BE", "ISO-8859-1", "Shift_JIS" };
    for (size_t row = 0; row < ruleCount; ++row) {
        const RuleInfo &info = ruleTable[row];
        if (info.written.empty())
            continue;
        for (const QByteArray &encoding : encodings) {
            QTest::addRow("%s %s", QString(info.code).toLatin1().constData(), encoding.constData())
                    << int(row) << encoding;
        }
    }
}

// The finder finds each rule's characters as that rule, once, with its replacement, between
// other characters and where they end the value; its fix gives the value that the characters
// meant.
void tst_Rules::found()
{
    QFETCH(int, row);
    QFETCH(QByteArray, encoding);
    const RuleInfo &info = ruleTable[row];
    const DocumentEncoding codec =
            DocumentEncoding::forDocument(QByteArray(), QString::fromLatin1(encoding));
    if (!codec.isValid())
        QSKIP(qPrintable(codec.errorString()));
    const QString written = writtenOf(info);
    for (const QString &value : { QStringLiteral("x%1y"), QStringLiteral("x%1") }) {
        const QString document =
                QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<e b=\"z\" a=\"%2\"/>\n")
                        .arg(QString::fromLatin1(encoding), value.arg(written));
        const QByteArray bytes = codec.encode(document);
        const QVector<Diagnostic> found = findingsIn(bytes);
        QCOMPARE(found.size(), 1);
        const Diagnostic &finding = found.first();
        QCOMPARE(finding.rule, info.rule);
        QCOMPARE(finding.attributeName, QStringLiteral("a"));
        QCOMPARE(bytes.mid(int(finding.byteOffset), int(finding.byteLength)),
                 codec.encode(written));
        QCOMPARE(finding.lineNumber, qint64(2));
        QVERIFY(finding.hasSafeFix());
        QCOMPARE(finding.fix.edits.size(), 1);
        const TextEdit &edit = finding.fix.edits.first();
        QCOMPARE(edit.replacement, codec.encode(info.replacement));

        QByteArray fixed = bytes;
        fixed.replace(int(edit.byteOffset), int(edit.byteLength), edit.replacement);
        const QString text = codec.decode(fixed.constData(), fixed.size());
        QCOMPARE(attributeValue(text.section(QLatin1Char('\n'), 1)),
                 value.arg(elementText(written)));
    }
}

void tst_Rules::fromEntity_data()
{
    QTest::addColumn<int>("row");
    for (size_t row = 0; row < ruleCount; ++row) {
        const RuleInfo &info = ruleTable[row];
        if (!info.written.empty() && info.evidence == Evidence::ReadAsSpace)
            QTest::newRow(QString(info.code).toLatin1().constData()) << int(row);
    }
}

// An entity whose replacement text holds a rule's characters (written as character references
// in its literal: a literal CR LF there would read as a line feed) brings them, as that rule.
void tst_Rules::fromEntity()
{
    QFETCH(int, row);
    const RuleInfo &info = ruleTable[row];
    QString references;
    for (char16_t c : info.written)
        references += QStringLiteral("&#%1;").arg(uint(c));
    const QString document = QStringLiteral("<!DOCTYPE e [<!ENTITY brings \"x%1y\">]>\n"
                                            "<e a=\"(&brings;)\"/>\n")
                                     .arg(references);
    const QVector<Diagnostic> found = findingsIn(document.toUtf8());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().rule, Rule::LiteralBreakFromEntity);
    QCOMPARE(found.first().entityBreak, info.rule);
    QCOMPARE(found.first().entityName, QStringLiteral("brings"));
    QVERIFY(!found.first().hasSafeFix());
}

void tst_Rules::ends_data()
{
    addRuleRows(false);
}

// Where a diagnostic ends, by its rule's extent; nowhere without a place.
void tst_Rules::ends()
{
    QFETCH(int, row);
    const RuleInfo &info = ruleTable[row];
    Diagnostic diagnostic;
    diagnostic.rule = info.rule;
    diagnostic.lineNumber = 3;
    diagnostic.columnNumber = 7;
    qint64 line = 0;
    qint64 column = 0;
    const bool ends = diagnosticEnd(diagnostic, line, column);
    QCOMPARE(ends, info.extent != Extent::None);
    if (info.extent == Extent::ToNextLine) {
        QCOMPARE(line, qint64(4));
        QCOMPARE(column, qint64(1));
    } else if (info.extent == Extent::OneCharacter) {
        QCOMPARE(line, qint64(3));
        QCOMPARE(column, qint64(8));
    }
    diagnostic.lineNumber = 0;
    diagnostic.columnNumber = 0;
    QVERIFY(!diagnosticEnd(diagnostic, line, column));
}

QTEST_GUILESS_MAIN(tst_Rules)
#include "tst_rules.moc"
