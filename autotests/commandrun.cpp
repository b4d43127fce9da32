#include "commandrun.h"

#include <QtTest>

namespace {

// The command line as a failure message shows it: what would drive a terminal or a CI runner
// (the tests run the command on hostile names) as its escape.
QString shownCommand(const QString &program, const QStringList &arguments)
{
    QString shown;
    for (const QString &word : QStringList(program) + arguments) {
        if (!shown.isEmpty())
            shown += QLatin1Char(' ');
        for (const QChar c : word) {
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
                shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    return shown;
}

} // namespace

CommandRun runCommand(const QString &program, const QStringList &arguments,
                      const CommandSetup &setup)
{
    QProcess process;
    process.setProcessEnvironment(setup.environment);
    if (!setup.workingDirectory.isEmpty())
        process.setWorkingDirectory(setup.workingDirectory);
    if (!setup.outputFile.isEmpty())
        process.setStandardOutputFile(setup.outputFile);
    if (setup.mergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    CommandRun run;
    process.start(program, arguments);
    if (!process.waitForStarted(commandWaitBoundSeconds * 1000)) {
        run.failure = QStringLiteral("cannot start %1: %2")
                              .arg(shownCommand(program, arguments), process.errorString());
    } else {
        process.write(setup.input);
        process.closeWriteChannel();
        if (!process.waitForFinished(commandWaitBoundSeconds * 1000)) {
            process.kill();
            process.waitForFinished();
            run.failure = QStringLiteral("%1 did not finish within %2 s: killed")
                                  .arg(shownCommand(program, arguments))
                                  .arg(commandWaitBoundSeconds);
        } else if (process.exitStatus() == QProcess::CrashExit) {
            // QProcess gives the signal as the exit code of a crash.
            run.signal = process.exitCode();
        } else {
            run.status = process.exitCode();
        }
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // Here, so that no test can miss it; its own checks then fail on the status too.
    if (!run.failure.isEmpty())
        QTest::qFail(qPrintable(run.failure), __FILE__, __LINE__);
    return run;
}

QProcessEnvironment environmentWith(const QStringList &settings, const QStringList &removed)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : removed)
        environment.remove(name);
    for (const QString &setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0),
                           setting.section(QLatin1Char('='), 1));
    return environment;
}
