#include "commandrun.h"
#include "cli/commandlineoptions.h"

#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace XmlLineBreaks;

// The option table against the help the built command gives: --help stays as it was, byte for
// byte, and names every row, so that the manual page and the completions made from the table
// offer what the command takes.
class tst_CommandLineOptions : public QObject
{
    Q_OBJECT

private slots:
    void helpAsBefore();
    void helpNamesEveryRow();

private:
    static QByteArray help();
};

QByteArray tst_CommandLineOptions::help()
{
    const CommandRun run = runCommand(QStringLiteral(COMMAND_PATH), { QStringLiteral("--help") });
    if (run.status != 0)
        return QByteArray();
    // The usage line names the command as it was started.
    QByteArray out = run.out;
    out.replace("Usage: " COMMAND_PATH " ", "Usage: xmllinebreaks-compare ");
    return out;
}

void tst_CommandLineOptions::helpAsBefore()
{
    QFile golden(QStringLiteral(GOLDEN_HELP));
    QVERIFY2(golden.open(QIODevice::ReadOnly), GOLDEN_HELP);
    const QList<QByteArray> expected = golden.readAll().split('\n');
    const QList<QByteArray> actual = help().split('\n');
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        QCOMPARE(QString::fromUtf8(actual.at(i)), QString::fromUtf8(expected.at(i)));
    QCOMPARE(actual.size(), expected.size());
}

void tst_CommandLineOptions::helpNamesEveryRow()
{
    // "  -h, --help    Displays ..." and "  --format <FORMAT>    ...": the names before the
    // value or the description.
    static const QRegularExpression optionLine(
            QStringLiteral("^  (-[^ <]+(?:, -[^ <]+)*)(?: <[^>]+>)?(?:  |$)"));
    QSet<QString> listed;
    for (const QByteArray &line : help().split('\n')) {
        const QRegularExpressionMatch match = optionLine.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        for (QString name : match.captured(1).split(QLatin1String(", ")))
            listed.insert(name.remove(QRegularExpression(QStringLiteral("^-+"))));
    }
    QVERIFY(!listed.isEmpty());

    QSet<QString> rows;
    for (const CommandLineOptionRow &row : commandLineOptions() + builtInOptions()) {
        for (const QString &name : row.names)
            rows.insert(name);
        QCOMPARE(row.value == OptionValue::None, row.valueName.isEmpty());
        QCOMPARE(row.value == OptionValue::Choice, !row.values.isEmpty());
    }
    QCOMPARE(listed, rows);
}

QTEST_GUILESS_MAIN(tst_CommandLineOptions)
#include "tst_commandlineoptions.moc"
