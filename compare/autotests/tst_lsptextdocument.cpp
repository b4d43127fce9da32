/*
 * Checks the text a language server keeps for an open document, mostly by comparing one way of
 * getting an answer with another. Line starts that replace() kept up to date are compared with
 * those of a document built afresh from the edited text, and offsets are turned into positions and
 * back. A FrameDecoder is fed byte pieces of several sizes and must give the same bodies and hold
 * nothing at the end. Findings kept by diagnoseText() are placed again and must give the JSON made
 * with them, and editorTextBytes() must fail just where the declared encoding lacks a character.
 */
#include "lint/rules.h"
#include "lsp/breakdiagnostics.h"
#include "lsp/editortextbytes.h"
#include "lsp/messageframing.h"
#include "lsp/textdocument.h"

#include <QtTest>

#include <QRandomGenerator>

using namespace XmlLineBreaks;

// The editor's text as the server holds it: lines kept up to date edit by edit, positions in
// both encodings, the frames cut from bytes however they arrive, and the findings kept of a
// version.
class tst_LspTextDocument : public QObject
{
    Q_OBJECT

private slots:
    void replace_data();
    void replace();
    void randomEditsKeepTheLines();
    void positions_data();
    void positions();
    void frames_data();
    void frames();
    void keptFindings_data();
    void keptFindings();
    void declaredEncoding_data();
    void declaredEncoding();
};

namespace {

// Gathers the starts into one list, so that a single comparison shows a wrong count of lines as
// well as a wrong offset.
std::vector<qint64> lineStartsOf(const TextDocument &document)
{
    std::vector<qint64> starts;
    for (qint64 line = 0; line < document.lineCount(); ++line)
        starts.push_back(document.lineStart(line));
    return starts;
}

// The lines after the edit must be those of the edited text read afresh.
void verifyLines(const TextDocument &edited)
{
    const TextDocument fresh(edited.text());
    // A failed comparison returns from this helper only, so a caller with more to do has to ask
    // QTest::currentTestFailed() itself.
    QCOMPARE(lineStartsOf(edited), lineStartsOf(fresh));
}

} // namespace

void tst_LspTextDocument::replace_data()
{
    QTest::addColumn<QString>("text");
    // Offsets count UTF-16 units and the end is exclusive: equal offsets insert, an empty
    // replacement deletes.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("replacement");

    QTest::newRow("a line feed typed") << QStringLiteral("ab") << 1 << 1 << QStringLiteral("\n");
    // The text becomes a, CR, LF, b, so the second line starts at 3 instead of 2. The break began
    // before the edited range: counting breaks in the inserted text alone would give one too many.
    QTest::newRow("an LF after a CR makes one break")
            << QStringLiteral("a\rb") << 2 << 2 << QStringLiteral("\n");
    QTest::newRow("a CR before an LF makes one break")
            << QStringLiteral("a\nb") << 1 << 1 << QStringLiteral("\r");
    // Line starts 0 and 3 become 0, 2 and 4, because the x makes the CR and the LF a break each;
    // the next row goes the other way.
    QTest::newRow("CR LF split") << QStringLiteral("a\r\nb") << 2 << 2 << QStringLiteral("x");
    QTest::newRow("CR and LF joined") << QStringLiteral("a\rx\nb") << 2 << 3 << QString();
    // Offsets 1 to 4 go, which leaves a, LF, d: the starts 0, 2, 4, 6 shrink to 0 and 2.
    QTest::newRow("lines deleted") << QStringLiteral("a\nb\nc\nd") << 1 << 5 << QString();
    QTest::newRow("lines inserted")
            << QStringLiteral("a\nb") << 2 << 2 << QStringLiteral("1\r\n2\r3\n");
    // Nothing follows this CR, so a look ahead for its LF meets the end of the text.
    QTest::newRow("a CR at the end") << QStringLiteral("a") << 1 << 1 << QStringLiteral("\r");
    QTest::newRow("everything") << QStringLiteral("a\nb\r\n") << 0 << 5 << QStringLiteral("\n\n");
}

void tst_LspTextDocument::replace()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, replacement);

    TextDocument document(text);
    document.replace(start, end, replacement);
    // QString::replace() takes a length where the document takes an end, hence the subtraction.
    QCOMPARE(document.text(), text.replace(start, end - start, replacement));
    verifyLines(document);
}

void tst_LspTextDocument::randomEditsKeepTheLines()
{
    // The fixed seed repeats the same edits in each run, so the round number in a failure is
    // enough to find the edit again.
    QRandomGenerator random(20261224);
    // CR and LF come alone as well as paired, so edits keep joining and splitting pairs. The
    // pieces average 1.5 characters, as do the removals away from the text's end, so the text does
    // not grow steadily.
    const QString pieces[] = { QStringLiteral("\n"),    QStringLiteral("\r"),
                               QStringLiteral("\r\n"),  QStringLiteral("a"),
                               QStringLiteral("xy\nz"), QString() };
    TextDocument document(QStringLiteral("<R>\n<e a='1\r\n2'/>\r</R>\n"));
    for (int round = 0; round < 5000; ++round) {
        const int size = document.text().size();
        // bounded() excludes its limit, so the added 1 lets an edit start at the very end of the
        // text.
        const int start = int(random.bounded(size + 1));
        // Removes up to three characters but never past the end: at start == size the limit is 1,
        // which leaves 0 as the one possible length.
        const int end = start + int(random.bounded(qMin(3, size - start) + 1));
        document.replace(start, end, pieces[random.bounded(6)]);
        verifyLines(document);
        // verifyLines() cannot end this loop; without the check, later rounds would go on after a
        // failure and hide the round that caused it.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after round %1").arg(round)));
    }
}

void tst_LspTextDocument::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("utf16");
    QTest::addColumn<int>("utf8");

    // In UTF-16 units and UTF-8 bytes the characters take 1/1, 1/2, 1/3, 2/4 and 1/1. After the
    // pair that is 5 units and 1 + 2 + 3 + 4 = 10 bytes.
    const QString wide = QStringLiteral("a\u00e9\u20ac\U0001F600b\r\nc");
    QTest::newRow("start") << wide << 0 << 0 << 0 << 0;
    QTest::newRow("after a two-byte character") << wide << 2 << 0 << 2 << 3;
    QTest::newRow("after a three-byte one") << wide << 3 << 0 << 3 << 6;
    QTest::newRow("after a pair") << wide << 5 << 0 << 5 << 10;
    QTest::newRow("the line's end") << wide << 6 << 0 << 6 << 11;
    QTest::newRow("the next line") << wide << 8 << 1 << 0 << 0;
    QTest::newRow("the end") << wide << 9 << 1 << 1 << 1;
    // LF, CR LF and a lone CR each end one line; a CR LF's LF is still on its line.
    const QString ends = QStringLiteral("a\rb\r\nc\nd\r\re");
    // The lines start at 0, 2, 5, 7, 9 and 10; the one at 9 holds nothing but its CR.
    QTest::newRow("before a lone CR") << ends << 1 << 0 << 1 << 1;
    QTest::newRow("after a lone CR") << ends << 2 << 1 << 0 << 0;
    QTest::newRow("after CR LF") << ends << 5 << 2 << 0 << 0;
    QTest::newRow("after LF") << ends << 7 << 3 << 0 << 0;
    QTest::newRow("between two CRs") << ends << 9 << 4 << 0 << 0;
    QTest::newRow("after two CRs") << ends << 10 << 5 << 0 << 0;
}

void tst_LspTextDocument::positions()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, line);
    QFETCH(int, utf16);
    QFETCH(int, utf8);

    const TextDocument document(text);
    const TextPosition inUtf16 = document.positionAt(offset, PositionEncoding::Utf16);
    const TextPosition inUtf8 = document.positionAt(offset, PositionEncoding::Utf8);
    QCOMPARE(inUtf16.line, qint64(line));
    QCOMPARE(inUtf16.character, qint64(utf16));
    QCOMPARE(inUtf8.character, qint64(utf8));
    // Each position is read back in the encoding it was made for, as the same character number
    // means different places in the two.
    QCOMPARE(document.offsetAt(inUtf16, PositionEncoding::Utf16), qint64(offset));
    QCOMPARE(document.offsetAt(inUtf8, PositionEncoding::Utf8), qint64(offset));
}

void tst_LspTextDocument::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pieceSize"); // how the bytes arrive
    QTest::addColumn<QStringList>("frames"); // bodies, or "error" for a header refused

    // Nothing stands between the two messages, so the length alone tells where the first body
    // ends.
    const QByteArray two = "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]";
    const QStringList bodies { QStringLiteral("{}"), QStringLiteral("[1]") };
    QTest::newRow("all at once") << two << two.size() << bodies;
    QTest::newRow("a byte at a time") << two << 1 << bodies;
    QTest::newRow("in threes") << two << 3 << bodies;
    QTest::newRow("an empty body")
            << QByteArray("Content-Length: 0\r\n\r\n") << 1 << QStringList { QString() };
    // This header gives no usable length; decoding has to go on right after its blank line, where
    // the next header starts.
    QTest::newRow("a bad header, then a good message")
            << "Content-Length: x\r\n\r\n" + two << 5
            << QStringList { QStringLiteral("error"), QStringLiteral("{}"), QStringLiteral("[1]") };
    // Only 4096 of the announced bytes come. The error is given once, and the bytes that follow
    // must not pile up as pending.
    QTest::newRow("a refused body is skipped as it comes") << "Content-Length: 2000000000\r\n\r\n"
                    + QByteArray(4096, 'x') << 7 << QStringList { QStringLiteral("error") };
}

void tst_LspTextDocument::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pieceSize);
    QFETCH(QStringList, frames);

    FrameDecoder decoder;
    QStringList got;
    for (int at = 0; at < bytes.size(); at += pieceSize) {
        decoder.append(bytes.constData() + at, qMin(pieceSize, bytes.size() - at));
        Frame frame;
        // One append can complete several messages, as in the row that hands over both at once, so
        // next() is called until it has no more.
        while (decoder.next(frame))
            got << (frame.headerError.isEmpty() ? QString::fromUtf8(frame.body)
                                                : QStringLiteral("error"));
    }
    QCOMPARE(got, frames);
    QCOMPARE(decoder.pendingBytes(), qint64(0));
}

void tst_LspTextDocument::keptFindings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8Positions");

    const QString lines = QStringLiteral(
            "<r>\n<VALID_ELEMENT TEXT=\"\xe9\U0001F600a\nb\" ID=\"x\"/>\r\n"
            "<INVALID_ELEMENT TEXT=\"\n\nc\r\nd\re\tf\"/>\r<VALID_ELEMENT TEXT=\"\n\"/></r>");
    QTest::newRow("breaks after wide characters, in UTF-16") << lines << false;
    QTest::newRow("breaks after wide characters, in UTF-8") << lines << true;
    QTest::newRow("a parse error after breaks")
            << QStringLiteral("<r><VALID_ELEMENT TEXT=\"a\nb\"/>\n<x></r>") << true;
    // The error lies behind two characters of two UTF-8 bytes each on the third line, so a
    // position counted from a wrong line start or in bytes would show.
    QTest::newRow("a parse error on a line of its own")
            << QStringLiteral("<r>\n\n\xe9\xe9</x>") << false;
    QTest::newRow("a character its declared encoding cannot write")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                              "<r><VALID_ELEMENT TEXT=\"\u20ac\n\"/></r>")
            << false;
    QTest::newRow("no findings") << QStringLiteral("<r/>") << false;
}

// The findings a version keeps, placed again from its text, are those published for it.
void tst_LspTextDocument::keptFindings()
{
    QFETCH(QString, text);
    QFETCH(bool, utf8Positions);
    const PositionEncoding encoding =
            utf8Positions ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
    const TextDocument document(text);
    const TextDiagnosis diagnosis = diagnoseText(document, ReadingSelection(), encoding);
    // Both sides come from the same text and encoding; a position that the kept findings cannot
    // restore makes the JSON differ.
    QCOMPARE(diagnosticsJson(diagnosis.diagnostics, document, encoding), diagnosis.json);
    for (int i = 0; i < diagnosis.diagnostics.size(); ++i) {
        const PlacedDiagnostic placed = diagnosis.diagnostics.at(i, document, encoding);
        QCOMPARE(diagnosis.diagnostics.code(i), placed.code);
        // Each break has its fix, which replaces what was found; a parse error has none.
        QCOMPARE(placed.fix.isEmpty(), placed.code == ruleInfo(Rule::ParseError).code);
        // Ranges are compared as offsets in the text, so the edit has to cover exactly what was
        // found.
        for (const PlacedEdit &edit : placed.fix) {
            QCOMPARE(document.offsetAt(edit.range.start, encoding),
                     document.offsetAt(placed.found.start, encoding));
            QCOMPARE(document.offsetAt(edit.range.end, encoding),
                     document.offsetAt(placed.found.end, encoding));
        }
    }
}

void tst_LspTextDocument::declaredEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written"); // in the encoding the declaration names

    // ISO-8859-1 has no euro sign, so the text cannot be written once that encoding is taken from
    // the declaration.
    const QString body = QStringLiteral("<r a=\"\u20ac\"/>");
    const QString latin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    QTest::newRow("declared") << latin1 + body << false;
    QTest::newRow("after a byte order mark")
            << QChar(QChar::ByteOrderMark) + latin1 + body << false;
    // Both %1 become 100 spaces: the encoding's name starts past offset 119 and the declaration
    // ends at 258, which a search in a short prefix would miss.
    QTest::newRow("a long declaration")
            << QStringLiteral(
                       "<?xml version=\"1.0\"%1encoding=\"ISO-8859-1\"%1standalone=\"yes\"?>")
                            .arg(QString(100, QLatin1Char(' ')))
                    + body
            << false;
    QTest::newRow("no declaration") << body << true;
    // With a space before it this is no XML declaration, so the encoding it names does not count
    // and the euro sign can be written.
    QTest::newRow("a declaration not at the start") << QLatin1Char(' ') + latin1 + body << true;
    // The target only begins with the letters of a declaration; the real one after it is no longer
    // at the start.
    QTest::newRow("another instruction first")
            << QStringLiteral("<?xml-stylesheet href=\"a\"?>") + latin1 + body << true;
    QTest::newRow("a declaration without its end")
            << QStringLiteral("<?xml version=\"1.0\"") << true;
}

// The bytes of the editor's text are written in the encoding its declaration names.
void tst_LspTextDocument::declaredEncoding()
{
    QFETCH(QString, text);
    QFETCH(bool, written);
    QCOMPARE(editorTextBytes(text).error.isEmpty(), written);
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_LspTextDocument)
#include "tst_lsptextdocument.moc"
