#include "expectedlines.h"
#include "messageform.h"
#include "messagerecorder.h"
#include "src/xmlreadings.h"
#include "testdocument.h"

#include <QRandomGenerator>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/resource.h>

// Documents made to hurt a reader: entity bombs, external entities, deep nesting, huge values,
// bytes that are not text and other encodings. Every run must end, keep its line forms, and
// write what Qt's readers really make of such a document, pinned here.
class tst_HostileDocuments : public QObject
{
    Q_OBJECT

private slots:
    // First, so that its peak memory is not hidden behind a bigger one of a later test.
    void entityExpansion_data();
    void entityExpansion();
    void externalEntity_data();
    void externalEntity();
    void deepNesting_data();
    void deepNesting();
    void hugeValue_data();
    void hugeValue();
    void notText_data();
    void notText();
    void otherEncoding_data();
    void otherEncoding();
    void encodingThatIcuCannotLoad();
};

namespace {

using namespace ExpectedLines;

const QString simpleErrorLine = simpleError();

// The largest resident set of the process so far, in KiB.
long peakResidentKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray utf16(const QString &text, bool bigEndian, bool byteOrderMark)
{
    const QString withMark = byteOrderMark ? QChar(QChar::ByteOrderMark) + text : text;
    QByteArray bytes;
    for (QChar c : withMark) {
        bytes.append(char(bigEndian ? c.row() : c.cell()));
        bytes.append(char(bigEndian ? c.cell() : c.row()));
    }
    return bytes;
}

// A literal's bytes, NUL bytes included.
template<int size>
QByteArray bytesOf(const char (&literal)[size])
{
    return QByteArray(literal, size - 1);
}

// The first line where two runs differ, described briefly: the values may be huge.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1 lines instead of %2").arg(actual.size()).arg(expected.size());
    for (int line = 0; line < actual.size(); ++line) {
        const QString &a = actual.at(line);
        const QString &e = expected.at(line);
        if (a == e)
            continue;
        int at = 0;
        while (at < a.size() && at < e.size() && a.at(at) == e.at(at))
            ++at;
        return QStringLiteral("line %1 (%2 characters instead of %3) differs at %4: [%5] "
                              "instead of [%6]")
                .arg(line + 1)
                .arg(a.size())
                .arg(e.size())
                .arg(at)
                .arg(a.mid(at, 40), e.mid(at, 40));
    }
    return QString();
}

} // namespace

void tst_HostileDocuments::entityExpansion_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    // Ten levels of ten references each: 3 * 10^9 characters if it were ever expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY a0 \"dha\">\n";
    for (int level = 1; level < 10; ++level) {
        const QByteArray reference = "&a" + QByteArray::number(level - 1) + ';';
        laughs +=
                "<!ENTITY a" + QByteArray::number(level) + " \"" + reference.repeated(10) + "\">\n";
    }
    laughs += "]>\n";

    // QXmlStreamReader refuses an entity that expands beyond its expansion limit (4096
    // characters by default); QXmlSimpleReader refuses nested expansions beyond its own.
    const QString tooLarge =
            streamError("Entity expands to more characters than the entity expansion limit.");
    QTest::newRow("nested, in a TEXT value")
            << laughs + "<R><VALID_ELEMENT TEXT=\"&a9;\"/></R>\n"
            << wholeRun({ tooLarge }, { tooLarge }, { tooLarge }, { simpleErrorLine });
    QTest::newRow("nested, in content")
            << laughs + "<R><VALID_ELEMENT TEXT=\"x\"/>&a9;<INVALID_ELEMENT TEXT=\"y\"/></R>\n"
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "x"), tooLarge },
                        { report(Reading::Replacement, "VALID_ELEMENT", "x"), tooLarge },
                        { report(Reading::Plain, "VALID_ELEMENT", "x"), tooLarge },
                        { simpleErrorLine });

    // Parameter entities may not be referenced inside a declaration of the internal subset.
    QByteArray parameterLaughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY % p0 \"dha\">\n";
    for (int level = 1; level < 10; ++level) {
        const QByteArray reference = "%p" + QByteArray::number(level - 1) + ';';
        parameterLaughs += "<!ENTITY % p" + QByteArray::number(level) + " \""
                + reference.repeated(10) + "\">\n";
    }
    parameterLaughs += "<!ENTITY e \"%p9;\">\n]>\n<R><VALID_ELEMENT TEXT=\"&e;\"/></R>\n";
    const QString parameterReference = streamError("Unexpected '%'.");
    QTest::newRow("nested parameter entities")
            << parameterLaughs
            << wholeRun({ parameterReference }, { parameterReference }, { parameterReference },
                        { simpleErrorLine });

    // One entity under both limits, referenced over and over, is no bomb to either reader: the
    // value grows with the document, a thousandfold, and every reading writes it whole.
    const QByteArray flat = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [<!ENTITY b \""
            + QByteArray(4000, 'x') + "\">]>\n<R><VALID_ELEMENT TEXT=\""
            + QByteArray("&b;").repeated(2500) + "\"/></R>\n";
    const QString flatValue(4000 * 2500, QLatin1Char('x'));
    QTest::newRow("one entity, many references")
            << flat
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", flatValue) },
                        { report(Reading::Replacement, "VALID_ELEMENT", flatValue) },
                        { report(Reading::Plain, "VALID_ELEMENT", flatValue) },
                        { report(Reading::Simple, "VALID_ELEMENT", flatValue) });
}

void tst_HostileDocuments::entityExpansion()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    const long peakBefore = peakResidentKiB();
    MessageRecorder recorder;
    runReadings(file.path());

    const QString difference = firstDifference(recorder.texts(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const QString violation = firstFormViolation(recorder.messages());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    // An expansion that got under way would take gigabytes; the flat row needs some 100 MiB.
    const long growthMiB = (peakResidentKiB() - peakBefore) / 1024;
    QVERIFY2(growthMiB < 1024, qPrintable(QStringLiteral("%1 MiB").arg(growthMiB)));
}

void tst_HostileDocuments::externalEntity_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    // SECRET stands for the folder of the marker files, as an absolute path; NEARBY for the
    // same folder relative to the document's.
    QTest::newRow("in content, as a file URL")
            << QByteArray("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE R [<!ENTITY ext SYSTEM \"file://SECRET/secret.txt\">]>\n"
                          "<R><VALID_ELEMENT TEXT=\"before\"/>&ext;<INVALID_ELEMENT "
                          "TEXT=\"after\"/></R>\n")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "before"),
                          report(Reading::Preprocessed, "INVALID_ELEMENT", "after") },
                        { report(Reading::Replacement, "VALID_ELEMENT", "before"),
                          report(Reading::Replacement, "INVALID_ELEMENT", "after") },
                        { report(Reading::Plain, "VALID_ELEMENT", "before"),
                          report(Reading::Plain, "INVALID_ELEMENT", "after") },
                        { report(Reading::Simple, "VALID_ELEMENT", "before"),
                          report(Reading::Simple, "INVALID_ELEMENT", "after") });
    QTest::newRow("in content, as a relative path")
            << QByteArray("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE R [<!ENTITY ext SYSTEM \"NEARBY/secret.txt\">]>\n"
                          "<R>&ext;<VALID_ELEMENT TEXT=\"after\"/></R>\n")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "after") },
                        { report(Reading::Replacement, "VALID_ELEMENT", "after") },
                        { report(Reading::Plain, "VALID_ELEMENT", "after") },
                        { report(Reading::Simple, "VALID_ELEMENT", "after") });

    const QString inAttribute =
            streamError("Reference to external entity 'ext' in attribute value.");
    QTest::newRow("in a TEXT value, as a path")
            << QByteArray("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE R [<!ENTITY ext SYSTEM \"SECRET/secret.txt\">]>\n"
                          "<R><VALID_ELEMENT TEXT=\"&ext;\"/></R>\n")
            << wholeRun({ inAttribute }, { inAttribute }, { inAttribute }, { simpleErrorLine });

    // Were the declarations of secret.dtd read, "leak" would hold the marker. The stream
    // reader cannot know the entity and writes the reference as it stands; the simple reader
    // drops it.
    const QStringList unread =
            wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "&leak;") },
                     { report(Reading::Replacement, "VALID_ELEMENT", "&leak;") },
                     { report(Reading::Plain, "VALID_ELEMENT", "&leak;") },
                     { report(Reading::Simple, "VALID_ELEMENT", "") });
    QTest::newRow("a parameter entity declaring the value")
            << QByteArray("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE R [<!ENTITY % ext SYSTEM \"SECRET/secret.dtd\"> %ext;]>\n"
                          "<R><VALID_ELEMENT TEXT=\"&leak;\"/></R>\n")
            << unread;
    QTest::newRow("an external subset declaring the value")
            << QByteArray("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE R SYSTEM \"NEARBY/secret.dtd\">\n"
                          "<R><VALID_ELEMENT TEXT=\"&leak;\"/></R>\n")
            << unread;
}

void tst_HostileDocuments::externalEntity()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    QTemporaryDir secrets;
    QVERIFY(secrets.isValid());
    const QByteArray marker = "MARKER-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QFile text(secrets.filePath(QStringLiteral("secret.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(marker);
    text.close();
    QFile declarations(secrets.filePath(QStringLiteral("secret.dtd")));
    QVERIFY(declarations.open(QIODevice::WriteOnly));
    declarations.write("<!ENTITY leak \"" + marker + "\">\n");
    declarations.close();

    // Both temporary folders are in the same parent folder.
    const QByteArray nearby = "../" + QFileInfo(secrets.path()).fileName().toUtf8();
    document.replace("SECRET", secrets.path().toUtf8()).replace("NEARBY", nearby);
    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    QVERIFY2(!recorder.log().contains(QString::fromLatin1(marker)), qPrintable(recorder.log()));
    QCOMPARE(recorder.texts(), expected);
}

void tst_HostileDocuments::deepNesting_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    constexpr int levels = 1000 * 1000;
    // The stream reader keeps its open elements in a list of its own and goes down any depth;
    // the simple reader is stopped at its nesting bound.
    QTest::newRow("closed") << QByteArray("<a>").repeated(levels) + "<VALID_ELEMENT TEXT=\"deep\"/>"
                    + QByteArray("</a>").repeated(levels)
                            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "deep") },
                                        { report(Reading::Replacement, "VALID_ELEMENT", "deep") },
                                        { report(Reading::Plain, "VALID_ELEMENT", "deep") },
                                        { simpleErrorLine });
    const QString premature = streamError("Premature end of document.");
    QTest::newRow("never closed")
            << "<VALID_ELEMENT TEXT=\"top\">" + QByteArray("<a>").repeated(levels)
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", "top"), premature },
                        { report(Reading::Replacement, "VALID_ELEMENT", "top"), premature },
                        { report(Reading::Plain, "VALID_ELEMENT", "top"), premature },
                        { report(Reading::Simple, "VALID_ELEMENT", "top"), simpleErrorLine });
}

void tst_HostileDocuments::deepNesting()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    QCOMPARE(recorder.texts(), expected);
}

void tst_HostileDocuments::hugeValue_data()
{
    QTest::addColumn<QByteArray>("lineFeed");
    QTest::addColumn<QStringList>("expected");

    // 16 Mi characters: eight-character units, each ending in a line feed.
    constexpr int units = 2 * 1024 * 1024;
    const QString escaped = QStringLiteral("0123456\\n").repeated(units);
    // The stream reader normalizes a literal line feed in an attribute value to a space; the
    // preprocessing turns it into a reference first, and the simple reader keeps it.
    QTest::newRow("literal") << QByteArray("\n")
                             << wholeRun(
                                        { report(Reading::Preprocessed, "VALID_ELEMENT", escaped) },
                                        { report(Reading::Replacement, "VALID_ELEMENT",
                                                 QStringLiteral("0123456 ").repeated(units)) },
                                        { report(Reading::Plain, "VALID_ELEMENT",
                                                 QStringLiteral("0123456 ").repeated(units)) },
                                        { report(Reading::Simple, "VALID_ELEMENT", escaped) });
    QTest::newRow("character reference")
            << QByteArray("&#10;")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", escaped) },
                        { report(Reading::Replacement, "VALID_ELEMENT",
                                 QStringLiteral("0123456&#10;").repeated(units)) },
                        { report(Reading::Plain, "VALID_ELEMENT", escaped) },
                        { report(Reading::Simple, "VALID_ELEMENT", escaped) });
}

void tst_HostileDocuments::hugeValue()
{
    QFETCH(QByteArray, lineFeed);
    QFETCH(QStringList, expected);

    const QByteArray value = QByteArray("0123456" + lineFeed).repeated(2 * 1024 * 1024);
    const TestDocument file("<R><VALID_ELEMENT TEXT=\"" + value + "\"/></R>");
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    const QString difference = firstDifference(recorder.texts(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const QString violation = firstFormViolation(recorder.messages());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
}

void tst_HostileDocuments::notText_data()
{
    QTest::addColumn<QByteArray>("document");
    // Empty when only the line forms are checked.
    QTest::addColumn<QStringList>("expected");

    // The preprocessing decodes UTF-8 up to the first NUL, with a replacement character for
    // each byte that is not UTF-8; the stream reader refuses such bytes; the simple reader
    // decodes them as the preprocessing does and accepts any character in a value.
    const QString badEncoding = streamError("Encountered incorrectly encoded content.");
    QTest::newRow("leading NUL") << bytesOf("\0\1\2\3\xFF\xFE\xFD")
                                 << wholeRunWithoutPreprocessing({ badEncoding }, { badEncoding },
                                                                 { simpleErrorLine });
    QTest::newRow("PNG signature")
            << bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0")
            << wholeRun({ streamError("Start tag expected.") }, { badEncoding }, { badEncoding },
                        { simpleErrorLine });
    const QString fourReplacements =
            QLatin1Char('a') + QString(4, QChar::ReplacementCharacter) + QLatin1Char('b');
    QTest::newRow("bytes that are not UTF-8 in a value")
            << QByteArray("<R><VALID_ELEMENT TEXT=\"a\xFF\xFE\xC0\x80"
                          "b\"/></R>")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", fourReplacements) },
                        { badEncoding }, { badEncoding },
                        { report(Reading::Simple, "VALID_ELEMENT", fourReplacements) });
    const QString threeReplacements =
            QLatin1Char('a') + QString(3, QChar::ReplacementCharacter) + QLatin1Char('b');
    QTest::newRow("an encoded surrogate in a value")
            << QByteArray("<R><VALID_ELEMENT TEXT=\"a\xED\xA0\x80"
                          "b\"/></R>")
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", threeReplacements) },
                        { badEncoding }, { badEncoding },
                        { report(Reading::Simple, "VALID_ELEMENT", threeReplacements) });
    // The stream reader names the character it did not expect as an empty string.
    const QString unexpected = streamError("Unexpected ''.");
    QTest::newRow("NUL in a value")
            << bytesOf("<R><VALID_ELEMENT TEXT=\"a\0b\"/></R>")
            << wholeRun({ streamError("Premature end of document.") }, { unexpected },
                        { unexpected }, { report(Reading::Simple, "VALID_ELEMENT", "a\\u0000b") });
    QTest::newRow("control characters in a value")
            << QByteArray("<R><VALID_ELEMENT TEXT=\"a\x01\x1B"
                          "b\"/></R>")
            << wholeRun({ unexpected }, { unexpected }, { unexpected },
                        { report(Reading::Simple, "VALID_ELEMENT", "a\\u0001\\u001Bb") });

    QRandomGenerator random(20240601);
    for (int sample = 0; sample < 8; ++sample) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        QTest::addRow("random bytes %d", sample) << bytes << QStringList();
    }
}

void tst_HostileDocuments::notText()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    const QString violation = firstFormViolation(recorder.messages());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    if (!expected.isEmpty())
        QCOMPARE(recorder.texts(), expected);
}

void tst_HostileDocuments::otherEncoding_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<R>\n"
                                           "<VALID_ELEMENT TEXT=\"gr\xC3\xBC\xC3\x9F"
                                           "e&#10;"
                                           "\xF0\x9F\x98\x80 x\ny\"/>\n</R>\n");
    // The preprocessing reads UTF-8 only, and stops at the first NUL byte of the first
    // character; the stream reader and the simple reader follow the byte order mark or guess.
    const QString greeting = QString::fromUtf8("gr\xC3\xBC\xC3\x9F"
                                               "e");
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList utf16Read = wholeRun(
            { streamError("Start tag expected.") },
            { report(Reading::Replacement, "VALID_ELEMENT", greeting + "&#10;" + smiley + " x y") },
            { report(Reading::Plain, "VALID_ELEMENT", greeting + "\\n" + smiley + " x y") },
            { report(Reading::Simple, "VALID_ELEMENT", greeting + "\\n" + smiley + " x\\ny") });
    QTest::newRow("UTF-16LE") << utf16(text, false, true) << utf16Read;
    QTest::newRow("UTF-16BE") << utf16(text, true, true) << utf16Read;
    QStringList withoutMark = utf16Read;
    withoutMark[1] = streamError("Premature end of document.");
    QTest::newRow("UTF-16LE without byte order mark") << utf16(text, false, false) << withoutMark;
    // Text mode drops every carriage-return byte before the stream reader sees it, which
    // breaks UTF-16 apart; the simple reader gets the bytes as they are.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QString startTag = streamError("Start tag expected.");
    QTest::newRow("UTF-16LE with CRLF line ends")
            << utf16(crlf, false, true)
            << wholeRun({ startTag }, { startTag }, { startTag },
                        { report(Reading::Simple, "VALID_ELEMENT",
                                 greeting + "\\n" + smiley + " x\\r\\ny") });

    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                              "<R><VALID_ELEMENT TEXT=\"gr\xFC\xDF"
                              "e \xA9\xFF\nz\"/></R>\n";
    const QString asUtf8 = QStringLiteral("gr") + QString(2, QChar::ReplacementCharacter)
            + QStringLiteral("e ") + QString(2, QChar::ReplacementCharacter)
            + QStringLiteral("\\nz");
    const QString asLatin1 = QString::fromUtf8("gr\xC3\xBC\xC3\x9F"
                                               "e \xC2\xA9\xC3\xBF");
    QTest::newRow("ISO-8859-1")
            << latin1
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", asUtf8) },
                        { report(Reading::Replacement, "VALID_ELEMENT", asLatin1 + " z") },
                        { report(Reading::Plain, "VALID_ELEMENT", asLatin1 + " z") },
                        { report(Reading::Simple, "VALID_ELEMENT", asLatin1 + "\\nz") });
    const QString badEncoding = streamError("Encountered incorrectly encoded content.");
    QByteArray undeclared = latin1;
    undeclared.replace(" encoding=\"ISO-8859-1\"", "");
    QTest::newRow("ISO-8859-1 without declaration")
            << undeclared
            << wholeRun({ report(Reading::Preprocessed, "VALID_ELEMENT", asUtf8) }, { badEncoding },
                        { badEncoding }, { report(Reading::Simple, "VALID_ELEMENT", asUtf8) });
}

void tst_HostileDocuments::otherEncoding()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    const TestDocument file(document);
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    QCOMPARE(recorder.texts(), expected);
}

void tst_HostileDocuments::encodingThatIcuCannotLoad()
{
    // Qt's ICU lookup knows the name IT but cannot load its converter from Debian 12's ICU
    // data, and says so with a debug line of its own, which stands in the log like Qt's other
    // notices. That is the host's data, not Qt's or ours: where ICU can load the converter,
    // there is nothing to pin.
    const QString qtsOwnLine =
            QStringLiteral("codecForName: ucnv_open failed IT U_FILE_ACCESS_ERROR");
    {
        MessageRecorder recorder;
        const QTextCodec *codec = QTextCodec::codecForName("IT");
        if (codec || recorder.texts() != QStringList { qtsOwnLine }) {
            QSKIP(qPrintable(QStringLiteral("this host's ICU %1 the converter of IT")
                                     .arg(codec ? QStringLiteral("loads")
                                                : QStringLiteral("says otherwise about"))));
        }
    }

    // The stream reader gives up on a file (and, in Qt 5, on a text as well); the simple
    // reader reads on with its default decoding.
    const QString unsupported = streamError("Encoding IT is unsupported");
    const QString readOn = report(Reading::Simple, "VALID_ELEMENT", "a");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QStringList preprocessed = { report(Reading::Preprocessed, "VALID_ELEMENT", "a") };
    const QStringList stream = { unsupported };
#else
    const QStringList preprocessed = { qtsOwnLine, unsupported };
    const QStringList stream = { qtsOwnLine, unsupported };
#endif
    const QStringList expected = wholeRun(preprocessed, stream, stream, { qtsOwnLine, readOn });

    const TestDocument file(
            "<?xml version=\"1.0\" encoding=\"IT\"?><R><VALID_ELEMENT TEXT=\"a\"/></R>");
    QVERIFY(file.isValid());
    MessageRecorder recorder;
    runReadings(file.path());

    QCOMPARE(recorder.texts(), expected);
}

QTEST_GUILESS_MAIN(tst_HostileDocuments)
#include "tst_hostiledocuments.moc"
