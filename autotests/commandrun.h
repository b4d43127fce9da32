#ifndef COMMANDRUN_H
#define COMMANDRUN_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How long one run of a command may take. A run that outlasts it is killed and fails the test,
// naming the command, well before QtTest's own watchdog (QTEST_FUNCTION_TIMEOUT, 300 s) aborts
// the whole test with only the function's name. The longest runs of the tests (the conformance
// suite through --check and --fix, a sanitizer's build, a document under `ulimit -v`) take
// seconds; the bound leaves room for a machine that is busy with other builds.
constexpr int commandWaitBoundSeconds = 120;

// How a command is run: in which folder, with what environment and input, where its output
// goes. Every member has the default of a plain QProcess.
struct CommandSetup
{
    explicit CommandSetup(const QString &workingDirectory = QString(),
                          const QByteArray &input = QByteArray())
        : workingDirectory(workingDirectory), input(input)
    {
    }

    QString workingDirectory; // the tests' own when empty
    QByteArray input; // written to its standard input, which is then closed
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString outputFile; // its standard output goes there, not to CommandRun::out, when set
    bool mergeChannels = false; // standard error into CommandRun::out
};

// What a run ended with.
struct CommandRun
{
    int status = -1; // the exit status; -1 when it did not start, ended by a signal or was killed
    int signal = 0; // the signal that ended it, or 0
    QByteArray out;
    QByteArray err;
    // Why there is no status ("cannot start ...", "... did not finish within 120 s"); the test
    // has already failed on it, where it could not start or did not finish.
    QString failure;
};

// Runs program with arguments to its end, at most commandWaitBoundSeconds.
CommandRun runCommand(const QString &program, const QStringList &arguments,
                      const CommandSetup &setup = CommandSetup());

// The tests' environment with each of settings ("NAME=VALUE") set over it and the variables
// named in removed taken out first.
QProcessEnvironment environmentWith(const QStringList &settings,
                                    const QStringList &removed = QStringList());

#endif // COMMANDRUN_H
