#include "commandrun.h"
#include "terminalcolumns.h"

#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// --check's text as people read it: each finding as clang shows it, its line of the document
// with a caret under the place (tabs to the next multiple of eight, wide characters two
// columns, a long line around the place) and the fix's text under the caret, in clang's
// colours or not, against the golden files of data/; and the concise form, a line each.
class tst_TextFindings : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void colourOnATerminal_data();
    void colourOnATerminal();
};

void tst_TextFindings::golden_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("width"); // that every line of source fits; 0: none is shown

    QTest::newRow("80 columns") << QStringList { "--width=80", "--color=never" }
                                << "data/findings.text80" << 80;
    // Each line cut around its place, "…" where it is cut.
    QTest::newRow("40 columns") << QStringList { "--width=40", "--color=never" }
                                << "data/findings.text40" << 40;
    QTest::newRow("in colour") << QStringList { "--width=80", "--color=always" }
                               << "data/findings.color80" << 80;
    // One line a finding, as the text was before it showed the source, and the rule's code.
    QTest::newRow("concise") << QStringList { "--format=concise", "--width=20" }
                             << "data/findings.concise" << 0;
}

void tst_TextFindings::golden()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, golden);
    QFETCH(int, width);

    const QString document = QFINDTESTDATA("data/findings.xml");
    QVERIFY(!document.isEmpty());
    QFile expected(QFINDTESTDATA(golden));
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(golden));

    const CommandRun run = runCommand(QStringLiteral(COMMAND_PATH),
                                      QStringList { QStringLiteral("--check") } + arguments
                                              + QStringList { QStringLiteral("findings.xml") },
                                      CommandSetup(QFileInfo(document).path()));
    QCOMPARE(run.status, 1);
    const QString out = QString::fromUtf8(run.out);
    const QStringList lines = out.split(QLatin1Char('\n'));
    const QStringList goldenLines = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < qMin(lines.size(), goldenLines.size()); ++i)
        QCOMPARE(lines.at(i), goldenLines.at(i));
    QCOMPARE(lines.size(), goldenLines.size());
    // Then the totals, on standard error.
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("1 file checked: 6 warnings; 5 fixable with --fix\n"));

    // Every line of source, its caret and its fix fit the width, counted apart from the
    // command's own count; the findings' own lines are as long as their messages.
    QString source;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String(" | ")))
            source += line + QLatin1Char('\n');
    }
    QCOMPARE(source.isEmpty(), width == 0);
    if (width > 0) {
        const QStringList wider = linesWiderThan(source, width);
        QVERIFY2(wider.isEmpty(), qPrintable(wider.join(QLatin1Char('\n'))));
    }
}

void tst_TextFindings::colourOnATerminal_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("colored");

    const QStringList term { QStringLiteral("TERM=xterm-256color") };
    QTest::newRow("auto") << "auto" << term << true;
    QTest::newRow("auto, NO_COLOR") << "auto" << term + QStringList { "NO_COLOR=1" } << false;
    // A dumb terminal would show the escapes as they are.
    QTest::newRow("auto, a dumb terminal") << "auto" << QStringList { "TERM=dumb" } << false;
    QTest::newRow("never") << "never" << term << false;
    // An explicit choice wins over the environment's, as no-color.org asks.
    QTest::newRow("always, NO_COLOR")
            << "always" << QStringList { "NO_COLOR=1", "TERM=dumb" } << true;
}

// On a terminal of its own (util-linux's script gives the command one).
void tst_TextFindings::colourOnATerminal()
{
    QFETCH(QString, color);
    QFETCH(QStringList, environment);
    QFETCH(bool, colored);

    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("util-linux's script is missing");
    const QString document = QFINDTESTDATA("data/findings.xml");
    CommandSetup setup(QFileInfo(document).path());
    setup.environment = environmentWith(environment, { QStringLiteral("NO_COLOR") });
    const CommandRun run = runCommand(
            script,
            { QStringLiteral("--quiet"), QStringLiteral("--return"), QStringLiteral("--command"),
              QStringLiteral(COMMAND_PATH " --check --color=%1 findings.xml").arg(color),
              QStringLiteral("/dev/null") },
            setup);
    QCOMPARE(run.status, 1);
    const QByteArray &out = run.out;
    QVERIFY2(out.contains("literal tab"), out.constData());
    QCOMPARE(out.contains("\x1b["), colored);
}

QTEST_GUILESS_MAIN(tst_TextFindings)
#include "tst_textfindings.moc"
