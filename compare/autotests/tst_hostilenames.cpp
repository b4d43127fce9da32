#include "commandrun.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

// Files whose names would drive a terminal or a CI runner, through every output of the command
// and its standard error: no control character reaches either, no line is a GitHub Actions
// workflow command but the github format's own, and the formats that carry names as data
// (JSON, SARIF, the workflow commands' file property) carry each name exactly.
class tst_HostileNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyOutput_data();
    void everyOutput();
    void commandLine_data();
    void commandLine();

private:
    QTemporaryDir m_dir;
};

namespace {

struct HostileName
{
    const char *row;
    const char *name;
};

const HostileName hostileNames[] = {
    { "a line feed and a command", "a\n::error file=x::INJECTED\n.xml" },
    { "a carriage return and a command", "b\r::error::INJECTED\r.xml" },
    { "an escape sequence", "\x1b[31mred\x1b]0;title\x07.xml" },
    { "a command first", "::warning::INJECTED.xml" },
    { "a command after spaces", "  ::notice::INJECTED.xml" },
    { "an old command inside", "c##[error]INJECTED.xml" },
    { "percent escapes", "d%0A::error::%25%3A%2C.xml" },
    { "a tab and DEL", "e\tf\x7f.xml" },
    { "a C1 control", "g\xc2\x9bh.xml" },
    // U+202E, U+2066 and U+2069: the rest of the line read from right to left, or isolated.
    { "bidirectional controls", "h\xe2\x80\xaegpj\xe2\x81\xa6x\xe2\x81\xa9.xml" },
    // U+200B, U+FEFF, a soft hyphen, U+2028: nothing to see, or a line of its own.
    { "what shows nothing", "i\xe2\x80\x8bj\xef\xbb\xbfk\xc2\xadl\xe2\x80\xa8m.xml" },
};

// A finding, then a parse error: the name goes to standard output and to standard error.
// The finding's line, which the text shows, holds a command of its own, and a second finding
// is in an attribute whose name holds a right-to-left override (Qt's reader takes it after the
// name's first character).
const QByteArray document("<r k=\"##[error]a\nb\" j\xe2\x80\xaeq=\"c\nd\"/>\n<");

using Run = CommandRun;

Run run(const QString &folder, const QStringList &arguments)
{
    return runCommand(QStringLiteral(COMMAND_PATH), arguments, CommandSetup(folder));
}

// GitHub's runner takes a line as a command when it starts with "::" after white space (as
// .NET's TrimStart() has it), or holds "##[" anywhere.
bool startsCommand(const QString &line)
{
    int at = 0;
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    return line.mid(at).startsWith(QLatin1String("::"));
}

// The control characters that no line may hold: C0 (its line feed ends the line), DEL, C1.
QString controlIn(const QString &line)
{
    for (QChar c : line) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return QStringLiteral("U+%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return QString();
}

// What would hide itself or reorder the line around it: the format characters (bidirectional
// controls, U+200B, U+FEFF, the soft hyphen) but the joiners U+200C and U+200D, which Qt's
// reader keeps in names, U+2028 and U+2029.
QString hiddenIn(const QString &line)
{
    for (QChar c : line) {
        const ushort u = c.unicode();
        if ((c.category() == QChar::Other_Format && u != 0x200C && u != 0x200D) || u == 0x2028
            || u == 0x2029)
            return QStringLiteral("U+%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return QString();
}

// A workflow command's property value, as the runner unescapes it.
QString unescapedProperty(QString value)
{
    value.replace(QLatin1String("%0D"), QLatin1String("\r"));
    value.replace(QLatin1String("%0A"), QLatin1String("\n"));
    value.replace(QLatin1String("%3A"), QLatin1String(":"));
    value.replace(QLatin1String("%2C"), QLatin1String(","));
    value.replace(QLatin1String("%25"), QLatin1String("%"));
    return value;
}

// The name a workflow command gives GitHub: the file's own, but for the control characters
// that the syntax cannot escape, shown as the terminal shows them. What hides itself stays, as
// the line breaks do: GitHub shows the annotation on the file of that name.
QString githubName(const QString &path)
{
    QString name;
    for (QChar c : path) {
        if (controlIn(c).isEmpty() || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            name += c;
        else if (c == QLatin1Char('\t'))
            name += QLatin1String("\\t");
        else
            name += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return name;
}

} // namespace

void tst_HostileNames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir root(m_dir.path());
    for (const HostileName &name : hostileNames) {
        const QString folder = QString::fromLatin1(name.row);
        QVERIFY(root.mkpath(folder));
        QFile file(root.filePath(folder + QLatin1Char('/') + QString::fromUtf8(name.name)));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write(document), qint64(document.size()));
    }
}

void tst_HostileNames::everyOutput_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name"); // as the file system has it, below the folder
    QTest::addColumn<QStringList>("arguments"); // before the file
    QTest::addColumn<bool>("github"); // the only output whose lines may be commands

    const QList<QPair<const char *, QStringList>> outputs {
        { "check text", { "--check" } },
        { "check json", { "--check", "--format=json" } },
        { "check sarif", { "--check", "--format=sarif" } },
        { "check github", { "--check", "--format=github" } },
        { "fix in place", { "--fix", "--in-place" } },
        { "comparison table", { "--all" } },
        { "comparison records", { "--all", "--layout=records" } },
        { "comparison json", { "--all", "--format=json" } },
    };
    for (const HostileName &name : hostileNames) {
        for (const auto &output : outputs) {
            QTest::addRow("%s, %s", name.row, output.first)
                    << QString::fromLatin1(name.row) << QString::fromUtf8(name.name)
                    << output.second << (qstrcmp(output.first, "check github") == 0);
        }
    }
}

void tst_HostileNames::everyOutput()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(bool, github);

    // A copy per row: --fix --in-place changes the file.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(QDir(work.path()).mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(QFile::copy(m_dir.filePath(path), work.filePath(path)));

    // The folder, walked, and the file named on the command line; the comparison takes files.
    QStringList files { path };
    if (arguments.contains(QLatin1String("--check")) || arguments.contains(QLatin1String("--fix")))
        files.prepend(folder);
    for (const QString &file : qAsConst(files)) {
        const Run result = run(work.path(), arguments + QStringList { file });
        // The comparison reports the parse error in its output, the lint on standard error.
        QVERIFY2(result.status >= 0 && result.status <= 2,
                 qPrintable(QString::number(result.status)));
        QVERIFY(!result.out.isEmpty() || arguments.contains(QLatin1String("--in-place")));
        QVERIFY(!result.err.isEmpty() || files.size() == 1);
        for (const QByteArray *stream : { &result.out, &result.err }) {
            const QStringList lines = QString::fromUtf8(*stream).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                const QString control = controlIn(line);
                QVERIFY2(control.isEmpty(), qPrintable(control + QLatin1String(" in ") + line));
                if (!startsCommand(line)) {
                    QVERIFY2(!line.contains(QLatin1String("##[")), qPrintable(line));
                    const QString hidden = hiddenIn(line);
                    QVERIFY2(hidden.isEmpty(), qPrintable(hidden + QLatin1String(" in ") + line));
                    continue;
                }
                // The github format's own commands, each on the real file: the runner reads
                // such a line as that command, and so never looks for "##[" in it.
                QVERIFY2(github && stream == &result.out, qPrintable(line));
                // The totals' notice names no file.
                if (line.startsWith(QLatin1String("::notice title=xmllinebreaks-compare::")))
                    continue;
                static const QRegularExpression command(QStringLiteral(
                        "^::(warning|error|notice) file=([^,:]+)(,[a-zA-Z]+=[^,:]*)*::.*$"));
                const QRegularExpressionMatch match = command.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                QCOMPARE(unescapedProperty(match.captured(2)), githubName(path));
                // The message and the title show it as an escape.
                const QString shown =
                        QString(line).remove(match.capturedStart(2), match.capturedLength(2));
                QVERIFY2(hiddenIn(shown).isEmpty(), qPrintable(line));
            }
        }
        if (arguments.contains(QLatin1String("--format=json"))) {
            // The JSON carries the name itself, as both JSON documents name files.
            const QJsonObject json = QJsonDocument::fromJson(result.out).object();
            const bool lint = json.contains(QLatin1String("diagnostics"));
            const QJsonArray list =
                    json.value(QLatin1String(lint ? "diagnostics" : "files")).toArray();
            QVERIFY(!list.isEmpty());
            QCOMPARE(list.at(0).toObject().value(QLatin1String(lint ? "file" : "path")).toString(),
                     path);
        }
        if (arguments.contains(QLatin1String("--format=sarif"))) {
            const QJsonObject results = QJsonDocument::fromJson(result.out)
                                                .object()
                                                .value(QLatin1String("runs"))
                                                .toArray()
                                                .at(0)
                                                .toObject()
                                                .value(QLatin1String("results"))
                                                .toArray()
                                                .at(0)
                                                .toObject();
            const QString uri = results.value(QLatin1String("locations"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("physicalLocation"))
                                        .toObject()
                                        .value(QLatin1String("artifactLocation"))
                                        .toObject()
                                        .value(QLatin1String("uri"))
                                        .toString();
            QCOMPARE(QUrl(uri).path(QUrl::FullyDecoded), path);
        }
    }
}

void tst_HostileNames::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("an unknown option") << QStringList { QStringLiteral("--\x1b[31m\n::error::x") };
    QTest::newRow("an unknown format")
            << QStringList { QStringLiteral("--check"),
                             QStringLiteral("--format=\n##[error]x\x1b[0m"),
                             QStringLiteral("a.xml") };
    QTest::newRow("a missing file")
            << QStringList { QStringLiteral("--check"), QStringLiteral("\n::error::x\x1b[0m") };
}

// What the command line brings reaches standard error escaped too.
void tst_HostileNames::commandLine()
{
    QFETCH(QStringList, arguments);
    const Run result = run(m_dir.path(), arguments);
    QCOMPARE(result.status, 2);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(!err.contains(QLatin1String("##[")), qPrintable(err));
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        QVERIFY2(controlIn(line).isEmpty(), qPrintable(line));
        QVERIFY2(!startsCommand(line), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(tst_HostileNames)
#include "tst_hostilenames.moc"
