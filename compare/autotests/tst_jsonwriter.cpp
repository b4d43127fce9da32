/*
 * Holds JsonWriter to a second rendering of the same data: qtObjectText() builds each element as a
 * QJsonObject, and inertJson() then escapes the few characters Qt leaves raw.
 * compareWithQtObjects() writes a whole DocumentComparison into memory, parses it, cuts it into
 * lines and compares each element's line with that rendering byte by byte. elements() feeds it
 * hand-made vectors, corpus() the comparisons of real files. Element lines are found by position,
 * so a change to the lines the writer puts around them, or to what it escapes, has to be matched
 * here.
 */
#include "comparison/documentcomparison.h"
#include "conformancesuite.h"
#include "output/jsonwriter.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace XmlLineBreaks;

// The writer assembles each element's line itself, around strings that Qt's JSON writer
// escapes. Each line must be the very bytes Qt writes for the element as one JSON object (with
// what a terminal would act on escaped, inertJson()):
// on made-up elements with every kind of value, and on every file of the W3C suite read with
// every attribute of every element.
class tst_JsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void elements_data();
    void elements();
    void corpus_data();
    void corpus();

private:
    // Not a slot, so Qt Test does not run it as a test. A failed QCOMPARE or QVERIFY in it returns
    // from this helper only, which is why both callers make it their last statement.
    void compareWithQtObjects(const DocumentComparison &comparison);
};

// QTest::addColumn() and QFETCH carry the vector through the meta-type system. The macro has to
// stand at global scope, ahead of their first use.
Q_DECLARE_METATYPE(QVector<ComparedElement>)

namespace {

// Qt's JSON with what it leaves raw that a terminal or GitHub's runner would act on written
// as \u escapes (DEL, the C1 controls, the "[" of "##["), and what would hide itself or reorder
// the text around it (the format characters but the joiners U+200C and U+200D, U+2028,
// U+2029; beyond the BMP as the two units), as the command writes it: the same strings to a
// JSON reader.
QByteArray inertJson(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    QString escaped;
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // Two units only for a complete surrogate pair; a lone surrogate counts as one, so the
        // unit after it is still looked at by itself.
        const int units =
                c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2
                                                                                                : 1;
        const uint code = units == 2 ? QChar::surrogateToUcs4(c, text.at(at + 1)) : c.unicode();
        const QChar::Category category = QChar::category(code);
        const bool hidden = code != 0x200C && code != 0x200D
                && (category == QChar::Other_Format || category == QChar::Separator_Line
                    || category == QChar::Separator_Paragraph);
        if ((code >= 0x7F && code < 0xA0) || hidden) {
            for (int unit = at; unit < at + units; ++unit)
                escaped += QStringLiteral("\\u%1").arg(text.at(unit).unicode(), 4, 16,
                                                       QLatin1Char('0'));
        } else if (c == QLatin1Char('[') && escaped.endsWith(QLatin1String("##"))) {
            // The test looks at the output so far, so "##[" is caught and "#[" is left alone. A
            // bracket that opens a JSON array cannot directly follow "##", so only text inside a
            // string is touched.
            escaped += QLatin1String("\\u005b");
        } else {
            escaped += text.mid(at, units);
        }
        // The loop's own increment steps over one unit; this steps over the second of a pair.
        at += units - 1;
    }
    return escaped.toUtf8();
}

// The element as one object, as Qt writes it.
QByteArray qtObjectText(const ComparedElement &element)
{
    QJsonArray attributes;
    for (const ComparedAttribute &attribute : element.attributes) {
        QJsonObject values;
        for (Reading reading : allComparedReadings) {
            const ComparedValue &value = attribute.values[columnOf(reading)];
            // Three outcomes: a present value is a string, an absent one is null, and in any other
            // state the reading gets no key at all.
            if (value.state == ComparedValue::Present)
                values.insert(comparedReadingKey(reading), value.value);
            else if (value.state == ComparedValue::Absent)
                values.insert(comparedReadingKey(reading), QJsonValue::Null);
        }
        attributes.append(QJsonObject { { QStringLiteral("name"), attribute.name },
                                        { QStringLiteral("values"), values } });
    }
    // QJsonObject writes its keys sorted, whatever order they are inserted in, so an element's
    // line must run attributes, column, index, line, name. A double holds integers exactly up to
    // 2^53, far above the largest number used in the made-up rows.
    QJsonObject object { { QStringLiteral("index"), double(element.elementIndex) },
                         { QStringLiteral("name"), element.name },
                         { QStringLiteral("attributes"), attributes } };
    // A line number of 0 means the position is unknown, and then the column is left out too.
    if (element.lineNumber > 0) {
        object.insert(QStringLiteral("line"), double(element.lineNumber));
        object.insert(QStringLiteral("column"), double(element.columnNumber));
    }
    return inertJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ComparedValue present(const QString &value)
{
    return { ComparedValue::Present, value };
}

const ComparedValue absent { ComparedValue::Absent, QString() };
const ComparedValue notReported {};

ComparedAttribute attribute(const QString &name, const QString &value)
{
    ComparedAttribute attribute { name, {}, 0 };
    // Gives every reading the same value; a row that needs them to differ overwrites single
    // columns afterwards.
    attribute.values.fill(present(value));
    return attribute;
}

// The default position is not zero, so line and column are written unless a row passes zeros.
ComparedElement element(qint64 index, const QString &name,
                        const QVector<ComparedAttribute> &attributes, qint64 line = 3,
                        qint64 column = 5)
{
    return { index, line, column, name, attributes };
}

} // namespace

void tst_JsonWriter::compareWithQtObjects(const DocumentComparison &comparison)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is read, so nothing it might still
        // hold back is missed.
        JsonWriter writer(buffer);
        writer.write(comparison);
    }
    const QByteArray written = buffer.data();
    QJsonParseError error;
    QJsonDocument::fromJson(written, &error);
    // Compares the texts rather than the codes, so that a failure prints what the parser objected
    // to.
    QCOMPARE(error.errorString(), QJsonParseError().errorString());

    // A line for the document, one for the file, one per element, one to close each, and
    // nothing after the last line feed.
    const QList<QByteArray> lines = written.split('\n');
    // Two elements make seven pieces: document, file, two elements, two closing lines and the
    // empty piece after the last line feed. The check also keeps the index i + 2 below within the
    // list.
    QCOMPARE(lines.size(), comparison.elements.size() + 5);
    for (int i = 0; i < comparison.elements.size(); ++i) {
        QByteArray line = lines.at(i + 2);
        // Every element but the last is followed by a comma, which is not part of the object. One
        // after the last element is not chopped, so it would fail the comparison.
        if (i + 1 < comparison.elements.size()) {
            QVERIFY(line.endsWith(','));
            line.chop(1);
        }
        QCOMPARE(line, qtObjectText(comparison.elements.at(i)));
    }
}

void tst_JsonWriter::elements_data()
{
    QTest::addColumn<QVector<ComparedElement>>("elements");

    const QString text = QStringLiteral("TEXT");
    const QString name = QStringLiteral("VALID_ELEMENT");
    QTest::newRow("none") << QVector<ComparedElement>();
    QTest::newRow("readings agree") << QVector<ComparedElement> { element(
            0, name, { attribute(text, QStringLiteral("a")) }) };

    ComparedAttribute mixed = attribute(text, QStringLiteral("first line\nsecond line"));
    mixed.values[columnOf(Reading::Plain)] = present(QStringLiteral("first line second line"));
    mixed.values[columnOf(Reading::Replacement)] =
            present(QStringLiteral("first line&#10;second line"));
    // Within one object this column must come out as null and the next one must have no key.
    mixed.values[columnOf(Reading::Simple)] = absent;
    mixed.values[columnOf(Reading::Dom)] = notReported;
    QTest::newRow("readings differ, one absent, one not reported")
            << QVector<ComparedElement> { element(1, name, { mixed }) };

    // The first attribute gives an empty "values" object, the second a null for every reading.
    ComparedAttribute unreported = attribute(text, QString());
    unreported.values.fill(notReported);
    ComparedAttribute allAbsent = attribute(QStringLiteral("CODE"), QString());
    allAbsent.values.fill(absent);
    QTest::newRow("no value at all")
            << QVector<ComparedElement> { element(2, name, { unreported, allAbsent }) };

    QTest::newRow("empty and null text") << QVector<ComparedElement> { element(
            3, name,
            { attribute(text, QString()), attribute(QStringLiteral("B"), QLatin1String("")) }) };

    // Qt's writer escapes the quotes, backslashes and controls below 0x20 by itself; 0x7f is
    // escaped only by inertJson().
    const QString controls = QStringLiteral("\"quote\" \\back\\slash\\ \b\f\n\r\t \x01\x1f\x7f /");
    QTest::newRow("characters to escape")
            << QVector<ComparedElement> { element(4, name, { attribute(text, controls) }) };
    QTest::newRow("what a terminal or a CI runner would act on") << QVector<ComparedElement> {
        element(4, name, { attribute(text, QStringLiteral("\u009b31m ##[error]x #[ ##")) })
    };

    // The lone surrogates are appended as QChar because a string literal cannot spell them; the
    // emoji is a valid pair and stays raw.
    const QString unicode = QStringLiteral("na\u00EFve \u20AC \u2028 \uFEFF ")
            + QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + QStringLiteral(" lone ")
            + QChar(0xDC00);
    // Bidirectional controls, a soft hyphen, a tag beyond the BMP; the joiners stay.
    const QString hidden = QStringLiteral("\u202Eevil\u202C \u2067x\u2069 \u200E\u200F\u061C "
                                          "soft\u00ADhyphen \u200Bzw \u200C\u200D ")
            + QString::fromUcs4(U"\U000E0001");
    QTest::newRow("non-ASCII, separators, lone surrogates")
            << QVector<ComparedElement> { element(5, name, { attribute(text, unicode) }) };
    QTest::newRow("what hides itself or reorders the line") << QVector<ComparedElement> { element(
            5, QStringLiteral("e\u202Ex"), { attribute(QStringLiteral("a\u2066b"), hidden) }) };

    QTest::newRow("names to escape") << QVector<ComparedElement> { element(
            6, QStringLiteral("p:\u00E9l\u00E9ment"),
            { attribute(QStringLiteral("a\"b"), QStringLiteral("v")),
              attribute(QStringLiteral("xml:lang"), QStringLiteral("en")) }) };

    QTest::newRow("no attributes") << QVector<ComparedElement> { element(7, name, {}) };
    QTest::newRow("position unknown") << QVector<ComparedElement> { element(
            8, name, { attribute(text, QStringLiteral("x")) }, 0, 0) };
    // Numbers must be plain digits: 1000000 in a six-digit general format would turn into 1e+06.
    // The second element's values do not fit a signed 32-bit integer.
    QTest::newRow("large numbers") << QVector<ComparedElement> {
        element(999999, name, { attribute(text, QStringLiteral("x")) }, 1000000, 100000),
        element(Q_INT64_C(1) << 40, name, { attribute(text, QStringLiteral("y")) },
                Q_INT64_C(123456789012), 2147483648),
    };

    QVector<ComparedElement> many;
    for (int i = 0; i < 50; ++i) {
        // The value is i quotation marks, from none to 49, each doubled in length by its escape.
        // The line, i + 1, is never 0, so every element keeps its position.
        many.append(element(i * 3, i % 2 ? name : QStringLiteral("INVALID_ELEMENT"),
                            { attribute(text, QString(i, QLatin1Char('"'))),
                              attribute(QStringLiteral("ID"), QString::number(i)) },
                            i + 1, 2 * i + 1));
    }
    QTest::newRow("many elements") << many;
}

void tst_JsonWriter::elements()
{
    QFETCH(QVector<ComparedElement>, elements);
    DocumentComparison comparison;
    comparison.displayName = QStringLiteral("made-up.xml");
    comparison.elements = elements;
    compareWithQtObjects(comparison);
}

void tst_JsonWriter::corpus_data()
{
    REQUIRE_CONFORMANCE_SUITE();
    ConformanceSuite::addRows();
}

void tst_JsonWriter::corpus()
{
    QFETCH(QString, path);
    ReadingSelection everything;
    everything.allElements = true;
    everything.allAttributes = true;
    // The same comparison goes to the writer and to qtObjectText(), so this tests how values are
    // written, not whether they were read correctly.
    compareWithQtObjects(compareDocument(path, path, everything));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_JsonWriter)
#include "tst_jsonwriter.moc"
