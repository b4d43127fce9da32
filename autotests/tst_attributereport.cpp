/*
 * Checks the selection rules on their own first, then the reports that follow from them. For a
 * report, one small document goes through streamReport() and simpleReport(), which wrap each
 * reader's attributes for the same reportChosenAttributes() and turn each reported value into a
 * line with shown(). Both lists are compared with one expected list, so a row also proves that the
 * two readers agree. Both helpers look at the first element only.
 */
#include "src/attributereport.h"
#include "src/saxattributes.h"

#include <QBuffer>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>
#include <QXmlStreamReader>
#include <QtTest>

// The one rule of which elements and attributes are reported, and the one report of an
// element's chosen attributes, alike through the stream reader's and the simple reader's
// attributes.
Q_DECLARE_METATYPE(ReadingSelection)

class tst_AttributeReport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data first and then runs the slot of the same name once for
    // each row, so the two names must stay paired.
    void selectsAttribute_data();
    void selectsAttribute();
    void selectsElementByEitherName_data();
    void selectsElementByEitherName();
    void report_data();
    void report();
};

namespace {

// Replaces the default list of names, which holds TEXT, as the rows with a plain
// ReadingSelection() show.
ReadingSelection listed(const QStringList &attributeNames)
{
    ReadingSelection selection;
    selection.attributeNames = attributeNames;
    return selection;
}

ReadingSelection everyAttribute()
{
    ReadingSelection selection;
    selection.allAttributes = true;
    return selection;
}

// "name=value" per reported value, "name absent" where the element has no such attribute.
QString shown(const ReportedValue &value)
{
    // Decided by hasAttribute and not by the value: TEXT='' gives "TEXT=", while a missing TEXT
    // gives "TEXT absent".
    return value.hasAttribute ? value.attributeName + QLatin1Char('=') + value.value
                              : value.attributeName + QStringLiteral(" absent");
}

// The first element's chosen attributes through the stream reader, namespace declarations
// kept among the attributes as the lint reads a document that is not namespace-well-formed.
QStringList streamReport(const QByteArray &document, const ReadingSelection &selection)
{
    QXmlStreamReader xml(document);
    // With namespace processing on, the reader would take xmlns declarations out of attributes(),
    // and the rows that expect them would fail.
    xml.setNamespaceProcessing(false);
    // The check for the end also stops the loop on a document without any element, or with an
    // error before the first one.
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    QStringList lines;
    ReportedValue reported;
    const QXmlStreamAttributes attributes = xml.attributes();
    reportChosenAttributes(StreamAttributes(attributes), selection, reported,
                           [&lines](const ReportedValue &value) { lines.append(shown(value)); });
    return lines;
}

// Qt 5.15 marks the SAX classes as deprecated; the warning is off just for the function that uses
// them.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QStringList simpleReport(const QByteArray &document, const ReadingSelection &selection)
{
    // Collects the lines of the first element and then ends the parsing.
    class FirstElement : public QXmlDefaultHandler
    {
    public:
        explicit FirstElement(const ReadingSelection &selection) : m_selection(selection) { }

        bool startElement(const QString &, const QString &, const QString &,
                          const QXmlAttributes &attributes) override
        {
            ReportedValue reported;
            reportChosenAttributes(
                    SaxAttributes(attributes), m_selection, reported,
                    [this](const ReportedValue &value) { lines.append(shown(value)); });
            // False tells the reader to stop, so later elements add no lines. parse() then reports
            // failure, which is why its result is not looked at.
            return false;
        }

        QStringList lines;

    private:
        // Only a reference, so the selection must outlive the handler; here it is the caller's,
        // which lasts for the whole function.
        const ReadingSelection &m_selection;
    };

    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    // Namespace declarations among the attributes, as the stream reader above gives them.
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    FirstElement handler(selection);
    // The reader keeps a bare pointer and does not own the handler, which has to live until
    // parse() returns.
    reader.setContentHandler(&handler);
    reader.parse(&source);
    return handler.lines;
}

QT_WARNING_POP

} // namespace

void tst_AttributeReport::selectsAttribute_data()
{
    QTest::addColumn<ReadingSelection>("selection");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selected");

    // The lint's choice: every attribute except the namespace declarations.
    const ReadingSelection lint = everyAttribute().withoutNamespaceDeclarations();
    QTest::newRow("listed") << ReadingSelection() << QStringLiteral("TEXT") << true;
    QTest::newRow("not listed") << ReadingSelection() << QStringLiteral("CODE") << false;
    QTest::newRow("case matters") << ReadingSelection() << QStringLiteral("text") << false;
    QTest::newRow("prefixed, by qualified name")
            << listed({ QStringLiteral("p:TEXT") }) << QStringLiteral("p:TEXT") << true;
    // Attributes match by qualified name alone: a listed "p:TEXT" does not select "TEXT". Elements
    // are more lenient, see selectsElementByEitherName_data().
    QTest::newRow("local name of a listed prefixed one")
            << listed({ QStringLiteral("p:TEXT") }) << QStringLiteral("TEXT") << false;
    QTest::newRow("all: any") << everyAttribute() << QStringLiteral("CODE") << true;
    QTest::newRow("all: default namespace") << everyAttribute() << QStringLiteral("xmlns") << true;
    // These four rows mark the limits of a declaration: "xmlns" and "xmlns:p" are left out,
    // "xmlnsx" and "p:xmlns" stay. Testing only for a name that begins with or contains "xmlns"
    // would fail here.
    QTest::newRow("lint: default namespace") << lint << QStringLiteral("xmlns") << false;
    QTest::newRow("lint: prefix declaration") << lint << QStringLiteral("xmlns:p") << false;
    QTest::newRow("lint: a name that only begins so") << lint << QStringLiteral("xmlnsx") << true;
    QTest::newRow("lint: a prefixed attribute") << lint << QStringLiteral("p:xmlns") << true;
    // Named in a list, a declaration is what the user asked for.
    QTest::newRow("lint: listed declaration")
            << listed({ QStringLiteral("xmlns") }).withoutNamespaceDeclarations()
            << QStringLiteral("xmlns") << true;
}

void tst_AttributeReport::selectsAttribute()
{
    QFETCH(ReadingSelection, selection);
    QFETCH(QString, name);
    QFETCH(bool, selected);
    QCOMPARE(selection.selectsAttribute(name), selected);
}

void tst_AttributeReport::selectsElementByEitherName_data()
{
    QTest::addColumn<QStringList>("elementNames");
    QTest::addColumn<QString>("localName");
    QTest::addColumn<QString>("qualifiedName");
    QTest::addColumn<bool>("selected");

    const QStringList valid { QStringLiteral("VALID_ELEMENT") };
    const QString localValid = QStringLiteral("VALID_ELEMENT");
    QTest::newRow("unprefixed") << valid << localValid << localValid << true;
    // A listed name without a prefix also finds the element under a prefix, here p:VALID_ELEMENT
    // by its local name.
    QTest::newRow("by local name")
            << valid << localValid << QStringLiteral("p:VALID_ELEMENT") << true;
    QTest::newRow("by qualified name") << QStringList { QStringLiteral("p:VALID_ELEMENT") }
                                       << localValid << QStringLiteral("p:VALID_ELEMENT") << true;
    QTest::newRow("neither") << valid << QStringLiteral("OTHER") << QStringLiteral("p:OTHER")
                             << false;
}

void tst_AttributeReport::selectsElementByEitherName()
{
    QFETCH(QStringList, elementNames);
    QFETCH(QString, localName);
    QFETCH(QString, qualifiedName);
    QFETCH(bool, selected);
    ReadingSelection selection;
    // Only the element names are set, since the attribute choice has no part in this rule.
    selection.elementNames = elementNames;
    QCOMPARE(selection.selectsElementByEitherName(localName, qualifiedName), selected);
}

void tst_AttributeReport::report_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<ReadingSelection>("selection");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("listed: present and absent")
            << QByteArray("<e OTHER='o' TEXT='a'/>")
            << listed({ QStringLiteral("TEXT"), QStringLiteral("MISSING") })
            << QStringList { QStringLiteral("TEXT=a"), QStringLiteral("MISSING absent") };
    // The list leads here, not the document: A comes before B in the element, yet the report is B,
    // A, B, with one line for each entry, repeated ones too.
    QTest::newRow("listed: in the list's order, a name twice")
            << QByteArray("<e A='1' B='2'/>")
            << listed({ QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B") })
            << QStringList { QStringLiteral("B=2"), QStringLiteral("A=1"), QStringLiteral("B=2") };
    QTest::newRow("listed: empty value is present")
            << QByteArray("<e TEXT=''/>") << ReadingSelection()
            << QStringList { QStringLiteral("TEXT=") };
    // A listed name is reported even when the element lacks it, so one line comes out of an
    // element without attributes. With all attributes chosen, the last row gets no line at all.
    QTest::newRow("listed: no attributes") << QByteArray("<e/>") << ReadingSelection()
                                           << QStringList { QStringLiteral("TEXT absent") };
    QTest::newRow("listed: prefixed, by qualified name")
            << QByteArray("<e xmlns:p='urn:p' TEXT='plain' p:TEXT='prefixed'/>")
            << listed({ QStringLiteral("p:TEXT") })
            << QStringList { QStringLiteral("p:TEXT=prefixed") };
    QTest::newRow("all: in the document's order, declarations included")
            << QByteArray("<e B='2' xmlns='urn:d' xmlns:p='urn:p' p:A='1' xmlnsx='3'/>")
            << everyAttribute()
            << QStringList { QStringLiteral("B=2"), QStringLiteral("xmlns=urn:d"),
                             QStringLiteral("xmlns:p=urn:p"), QStringLiteral("p:A=1"),
                             QStringLiteral("xmlnsx=3") };
    // The same document as in the row before, so the difference is just the two declarations; the
    // other three keep their order.
    QTest::newRow("lint: declarations left out")
            << QByteArray("<e B='2' xmlns='urn:d' xmlns:p='urn:p' p:A='1' xmlnsx='3'/>")
            << everyAttribute().withoutNamespaceDeclarations()
            << QStringList { QStringLiteral("B=2"), QStringLiteral("p:A=1"),
                             QStringLiteral("xmlnsx=3") };
    QTest::newRow("all: no attributes") << QByteArray("<e/>") << everyAttribute() << QStringList();
}

void tst_AttributeReport::report()
{
    QFETCH(QByteArray, document);
    QFETCH(ReadingSelection, selection);
    QFETCH(QStringList, expected);
    // The stream reader goes first: QCOMPARE leaves the function on a mismatch, so the simple
    // reader is not tried on a row that has already failed.
    QCOMPARE(streamReport(document, selection), expected);
    QCOMPARE(simpleReport(document, selection), expected);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_AttributeReport)
#include "tst_attributereport.moc"
