/*
 * Finds the executable built against the other Qt major version, checks it, and runs it on files.
 * findOtherBuild settles a path and accepts it only when the program's --version output names the
 * expected major; OtherBuildRun then wraps one BoundedProcess for each comparison. Both turn a
 * ProcessResult into a message through runFailure, and errors travel as text throughout: an empty
 * string means success.
 */
#include "port/otherbuild.h"

#include "core/commandname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace XmlLineBreaks {

namespace {

// Its first line, for an error message: the other build's own message where it wrote one.
QString firstLine(const QByteArray &text)
{
    return QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The Qt major version the other build's --version names, or 0.
int statedQtMajor(const QByteArray &versionOutput)
{
    // "1.0 (Qt 5.15.8)" gives 5; the dot must follow the digits, so "(Qt 5)" gives 0.
    static const QRegularExpression qtVersion(QStringLiteral("\\(Qt (\\d+)\\."));
    const QRegularExpressionMatch match = qtVersion.match(QString::fromUtf8(versionOutput));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Why a run gave no result, or nothing where it ended as asked.
QString runFailure(const ProcessResult &result, int timeoutSeconds, qint64 outputLimit)
{
    // The order matters: a run that never started, or was ended by a signal, still has exitCode 0
    // and would pass for a success if the status were checked first. The timeout and the bound
    // come before the crash because they name the cause of the kill.
    if (!result.startError.isEmpty())
        return QStringLiteral("cannot run it: %1").arg(result.startError);
    if (result.timedOut) {
        return QStringLiteral("it gave no result within %1 seconds, and was ended "
                              "(--port-timeout sets how long it may take)")
                .arg(timeoutSeconds);
    }
    if (result.outputTooLarge) {
        return QStringLiteral("it wrote more than %1 bytes, more than a comparison of the file "
                              "takes, and was ended")
                .arg(outputLimit);
    }
    if (result.crashed) {
        return QStringLiteral("it crashed (signal %1, %2)")
                .arg(result.signal)
                .arg(QString::fromLocal8Bit(strsignal(result.signal)));
    }
    if (result.exitCode != 0) {
        // The program's own first line says more than its status, which is given only when that
        // line is empty.
        const QString said = firstLine(result.errors);
        return said.isEmpty() ? QStringLiteral("it ended with status %1").arg(result.exitCode)
                              : said;
    }
    return QString();
}

// Returns the reason the build cannot be used, or nothing. major is written only after a run that
// ended with status 0, so the caller's value survives the earlier failures.
QString askedVersion(const QString &path, int timeoutSeconds, int &major)
{
    BoundedProcess process;
    ProcessLimits limits;
    limits.timeoutSeconds = timeoutSeconds;
    process.start(path, { QStringLiteral("--version") }, limits);
    const ProcessResult result = process.finish();
    // These reasons read well alone. A crash or a bad status gets a prefix, as in "it does not
    // run: it ended with status 127".
    if (!result.startError.isEmpty() || result.timedOut || result.outputTooLarge)
        return runFailure(result, timeoutSeconds, limits.outputBytes);
    if (result.crashed || result.exitCode != 0)
        return QStringLiteral("it does not run: %1")
                .arg(runFailure(result, timeoutSeconds, limits.outputBytes));
    major = statedQtMajor(result.output);
    if (major == 0)
        return QStringLiteral("its version does not name its Qt: %1").arg(firstLine(result.output));
    return QString();
}

// A bare name in PATH's folders, the first that holds an executable file of that name; only
// folders given by an absolute path, so that the current folder is never searched.
QString findInPath(const QString &name)
{
    // For "/usr/bin::." only /usr/bin is searched: the empty entry and "." do not start with a
    // slash. An unset PATH finds nothing.
    const QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'));
    for (const QString &folder : folders) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QString();
}

} // namespace

QString installName(int qtMajor)
{
    return QLatin1String(commandName) + QStringLiteral("-qt%1").arg(qtMajor);
}

int ownQtMajor()
{
    return QT_VERSION_MAJOR;
}

// Fixed when this build is compiled: 5 gives 6, and any other major gives 5.
int otherQtMajor()
{
    return QT_VERSION_MAJOR == 5 ? 6 : 5;
}

// statedQtMajor in the other build reads this text back, so the "(Qt N." form must stay the same
// in both builds. qVersion() is the library loaded at run time, not the one compiled against.
QString versionText(const QString &commandVersion)
{
    return QStringLiteral("%1 (Qt %2)").arg(commandVersion, QString::fromLatin1(qVersion()));
}

QString otherBuildReason(const QString &path, const QString &reason)
{
    return QStringLiteral("the Qt %1 build ").arg(otherQtMajor()) + path + QLatin1String(": ")
            + reason;
}

OtherBuild findOtherBuild(const QString &given, int timeoutSeconds)
{
    OtherBuild other;
    // The default needs no search: it lies in the folder of the running executable.
    other.path = given.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(installName(otherQtMajor()))
            : given;
    // "build-qt6" is searched for in PATH, while "./build-qt6" and "/opt/build-qt6" are used as
    // they are.
    if (!given.isEmpty() && !given.contains(QLatin1Char('/'))) {
        const QString found = findInPath(given);
        if (found.isEmpty()) {
            other.error = QStringLiteral("not found in PATH (a file in the current folder is "
                                         "named ./%1)")
                                  .arg(given);
            return other;
        }
        other.path = found;
    }
    const QFileInfo info(other.path);
    // Checked before anything is run, so that a wrong path gets a plain message instead of a spawn
    // error.
    if (!info.exists()) {
        other.error = given.isEmpty() ? QStringLiteral("not found (give it with --other-build)")
                                      : QStringLiteral("No such file or directory");
        return other;
    }
    if (!info.isFile() || !info.isExecutable()) {
        other.error = QStringLiteral("not an executable file");
        return other;
    }
    int major = 0;
    other.error = askedVersion(info.absoluteFilePath(), timeoutSeconds, major);
    // A build of the same major would compare this Qt with itself, so it is refused even though it
    // runs. The check waits for an empty error because major is still 0 after a failed query.
    if (other.error.isEmpty() && major != otherQtMajor())
        other.error =
                QStringLiteral("built against Qt %1, not Qt %2").arg(major).arg(otherQtMajor());
    // Run by its path: a bare name would be looked for on PATH instead.
    if (other.error.isEmpty())
        other.path = info.absoluteFilePath();
    // On a failure the path keeps the form it was given or found in, for the caller's message.
    return other;
}

qint64 otherBuildOutputLimit(qint64 fileSize)
{
    const qint64 mebibyte = 1024 * 1024;
    // A file of 1 MiB allows 128 MiB, and the cap of 1 GiB is reached at 15 MiB. A negative size
    // counts as 0 and leaves 64 MiB.
    return qMin(1024 * mebibyte, 64 * mebibyte + 64 * qMax(qint64(0), fileSize));
}

void OtherBuildRun::start(const QString &program, const QStringList &arguments, qint64 outputLimit,
                          int timeoutSeconds, int input)
{
    // Both bounds are kept because finish names them in its messages.
    m_outputLimit = outputLimit;
    m_timeoutSeconds = timeoutSeconds;
    ProcessLimits limits;
    limits.outputBytes = outputLimit;
    limits.timeoutSeconds = timeoutSeconds;
    limits.input = input;
    m_process.start(program, arguments, limits);
}

bool OtherBuildRun::finish(QByteArray &output, QString &error)
{
    ProcessResult result = m_process.finish();
    error = runFailure(result, m_timeoutSeconds, m_outputLimit);
    // A nonzero status still counts as ending by itself: the output is handed over although the
    // call returns false. After a timeout, an overrun, a crash or a failed start, output keeps
    // what the caller had in it.
    const bool endedByItself = result.startError.isEmpty() && !result.timedOut
            && !result.outputTooLarge && !result.crashed;
    if (endedByItself)
        output = std::move(result.output);
    return error.isEmpty();
}

} // namespace XmlLineBreaks
