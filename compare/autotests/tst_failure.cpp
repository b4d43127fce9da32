/*
 * Pins down the exact text and exit status of a Failure. Each row gives a kind, a reason, a file
 * name and a place, from which text() builds one Failure and compares failureText() with the whole
 * expected output, final newline included. The rows fall into three groups: the wording of each
 * kind, the two forms that a place in a file can take, and names or reasons with characters that
 * could upset the output.
 */
#include "core/failure.h"

#include <QtTest>

using namespace XmlLineBreaks;

// How the command says a failure on standard error, kind by kind.
class tst_Failure : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

void tst_Failure::text_data()
{
    // The kind travels as an int, so the enumeration needs no registration with Qt's meta-type
    // system; text() casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, FailureKind kind, const char *reason,
                        const char *fileName, qint64 line, qint64 column, const char *expected) {
        QTest::newRow(name) << int(kind) << QString::fromUtf8(reason) << QString::fromUtf8(fileName)
                            << line << column << QString::fromUtf8(expected);
    };
    // The only kind here with a second line, the hint at --help. With no file name, the reason
    // follows the command's name directly.
    row("usage", FailureKind::Usage, "no file given", "", 0, 0,
        "xmllinebreaks-compare: no file given\n"
        "Try 'xmllinebreaks-compare --help' for more information.\n");
    row("unreadable", FailureKind::Unreadable, "No such file or directory", "missing.xml", 0, 0,
        "xmllinebreaks-compare: missing.xml: No such file or directory\n");
    row("standard output", FailureKind::CannotWrite, "Broken pipe", "standard output", 0, 0,
        "xmllinebreaks-compare: standard output: cannot write: Broken pipe\n");
    row("temporary file", FailureKind::NoTemporaryFile, "No space left on device", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: cannot write a temporary file: No space left on device\n");
    row("not fixed", FailureKind::NotFixed, "the values differ", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: not fixed: the values differ\n");
    // Unlike "not fixed" above, this kind adds no words of its own: the reason has to make sense
    // straight after the file name.
    row("not replaced", FailureKind::NotReplaced, "not a regular file", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: not a regular file\n");
    row("other build", FailureKind::OtherBuild, "the Qt 6 build /x: it crashed", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: the Qt 6 build /x: it crashed\n");
    // An empty file name drops its colon and space too, so no gap is left before the reason.
    row("other build, before any file", FailureKind::OtherBuild, "the Qt 6 build /x: not found", "",
        0, 0, "xmllinebreaks-compare: the Qt 6 build /x: not found\n");
    row("own comparison", FailureKind::OwnComparison, "no files", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: cannot read its own comparison back: no files\n");
    row("fix leftover", FailureKind::FixLeftover, "left behind by an in-place fix", ".a.xml.Ab12Cd",
        0, 0, "xmllinebreaks-compare: .a.xml.Ab12Cd: left behind by an in-place fix\n");
    row("nothing to check", FailureKind::NothingToCheck,
        "no file below it has an XML-family extension", "empty", 0, 0,
        "xmllinebreaks-compare: empty: no document to check: no file below it has an "
        "XML-family extension\n");
    row("note", FailureKind::Note, "left out by the exclude glob 'gen/*'", "gen/a.xml", 0, 0,
        "xmllinebreaks-compare: gen/a.xml: note: left out by the exclude glob 'gen/*'\n");
    row("refused", FailureKind::Refused, "past the limit", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: refused: past the limit\n");
    row("out of memory", FailureKind::OutOfMemory, "std::bad_alloc", "doc.xml", 0, 0,
        "xmllinebreaks-compare: doc.xml: out of memory: std::bad_alloc\n");
    // As compilers write, where the reader placed it; its column as the reader gave it.
    row("parse error", FailureKind::ParseError, "Opening and ending tag mismatch.", "doc.xml", 4, 4,
        "doc.xml:4:4: error: Opening and ending tag mismatch.\n");
    row("parse error without a column", FailureKind::ParseError, "Premature end of document.",
        "doc.xml", 3, 0, "doc.xml:3:0: error: Premature end of document.\n");
    row("parse error without a place", FailureKind::ParseError, "Encoding X cannot be loaded",
        "doc.xml", 0, 0, "xmllinebreaks-compare: doc.xml: Encoding X cannot be loaded\n");
    // A configuration file's key at its line; without a line, as any file's failure.
    row("configuration", FailureKind::Configuration, "unknown key 'x' (elements, ...)",
        ".xmllinebreaks.ini", 3, 0,
        ".xmllinebreaks.ini:3: error: unknown key 'x' (elements, ...)\n");
    row("configuration without a line", FailureKind::Configuration, "no such file", "a.ini", 0, 0,
        "xmllinebreaks-compare: a.ini: no such file\n");
    // The line feed in the name comes out as a backslash and an n, which keeps the message on one
    // line in this form as well.
    row("control characters in a configuration's name", FailureKind::Configuration, "bad",
        "a\n.ini", 2, 0, "a\\n.ini:2: error: bad\n");
    // Names and reasons are put in whole: a %1 in them is no place for the next part.
    row("placeholders in a parse error's name", FailureKind::ParseError, "bad %1 here",
        "a%1b%2.xml", 3, 7, "a%1b%2.xml:3:7: error: bad %1 here\n");
    // If the parts were filled in one after another, the %1 in the name would take the reason's
    // place.
    row("placeholders in a name and a reason", FailureKind::CannotWrite, "odd %1 %2", "f%1", 0, 0,
        "xmllinebreaks-compare: f%1: cannot write: odd %1 %2\n");
    // Names and reasons come from outside: escaped as core/showntext.h says, never a second
    // line nor a workflow command.
    row("control characters in a name and a reason", FailureKind::Unreadable, "bad\x1b[31m\r",
        "a\n::error::x\t.xml", 0, 0,
        "xmllinebreaks-compare: a\\n::error::x\\t.xml: bad\\u001b[31m\\r\n");
    row("a workflow command first in a parse error's name", FailureKind::ParseError, "bad",
        " ::warning::x##[error]y.xml", 2, 5,
        " \\u003a:warning::x##\\u005berror]y.xml:2:5: error: bad\n");
}

void tst_Failure::text()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QFETCH(QString, fileName);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    QFETCH(QString, expected);

    // Line and column reach the Failure unchanged, zeros included; choosing the form of the
    // message is left to failureText().
    const Failure failure(FailureKind(kind), reason, fileName, line, column);
    QCOMPARE(failureText(failure), expected);
    // Every failure ends the command with 2; a note says what was left out, and changes nothing.
    QCOMPARE(failure.exitStatus(), FailureKind(kind) == FailureKind::Note ? 0 : 2);
}

QTEST_GUILESS_MAIN(tst_Failure)
#include "tst_failure.moc"
