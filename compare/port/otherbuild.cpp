#include "port/otherbuild.h"

#include "core/commandname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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
    static const QRegularExpression qtVersion(QStringLiteral("\\(Qt (\\d+)\\."));
    const QRegularExpressionMatch match = qtVersion.match(QString::fromUtf8(versionOutput));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString askedVersion(const QString &path, int &major)
{
    QProcess process;
    process.start(path, { QStringLiteral("--version") });
    if (!process.waitForStarted(-1))
        return QStringLiteral("cannot run it: %1").arg(process.errorString());
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("it does not run: %1").arg(firstLine(process.readAllStandardError()));
    major = statedQtMajor(output);
    if (major == 0)
        return QStringLiteral("its version does not name its Qt: %1").arg(firstLine(output));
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

int otherQtMajor()
{
    return QT_VERSION_MAJOR == 5 ? 6 : 5;
}

QString versionText(const QString &commandVersion)
{
    return QStringLiteral("%1 (Qt %2)").arg(commandVersion, QString::fromLatin1(qVersion()));
}

QString otherBuildReason(const QString &path, const QString &reason)
{
    return QStringLiteral("the Qt %1 build ").arg(otherQtMajor()) + path + QLatin1String(": ")
            + reason;
}

OtherBuild findOtherBuild(const QString &given)
{
    OtherBuild other;
    other.path = given.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(installName(otherQtMajor()))
            : given;
    const QFileInfo info(other.path);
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
    other.error = askedVersion(info.absoluteFilePath(), major);
    if (other.error.isEmpty() && major != otherQtMajor())
        other.error =
                QStringLiteral("built against Qt %1, not Qt %2").arg(major).arg(otherQtMajor());
    // Run by its path: a bare name would be looked for on PATH instead.
    if (other.error.isEmpty())
        other.path = info.absoluteFilePath();
    return other;
}

OtherBuildRun::~OtherBuildRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

void OtherBuildRun::start(const QString &program, const QStringList &arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start(QIODevice::ReadOnly);
}

bool OtherBuildRun::finish(QByteArray &output, QString &error)
{
    if (!m_process.waitForStarted(-1)) {
        error = QStringLiteral("cannot run it: %1").arg(m_process.errorString());
        return false;
    }
    m_process.waitForFinished(-1);
    output = m_process.readAllStandardOutput();
    const QByteArray errors = m_process.readAllStandardError();
    if (m_process.exitStatus() != QProcess::NormalExit) {
        error = QStringLiteral("it crashed");
        return false;
    }
    if (m_process.exitCode() != 0) {
        const QString said = firstLine(errors);
        error = said.isEmpty() ? QStringLiteral("it ended with status %1").arg(m_process.exitCode())
                               : said;
        return false;
    }
    return true;
}

} // namespace XmlLineBreaks
