#ifndef OTHERBUILD_H
#define OTHERBUILD_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace XmlLineBreaks {

// The command built against the other Qt major version, which the port report runs on the
// same files.

// The name each build is installed under beside the default one: the command's name with
// "-qt5" or "-qt6".
QString installName(int qtMajor);
// The Qt major version this build runs against, and the other one.
int ownQtMajor();
int otherQtMajor();

// What --version writes after the command's name: "1.0 (Qt 5.15.8)", the Qt it runs on.
QString versionText(const QString &commandVersion);

// The reason of a failure that comes from the other build, naming it: "the Qt 6 build PATH:
// REASON".
QString otherBuildReason(const QString &path, const QString &reason);

struct OtherBuild
{
    QString path;
    QString error; // empty when found: why it cannot be used
};

// The other build at the path given, or, for an empty one, beside this build under the other's
// install name; checked by asking it its version, which must name the other Qt.
OtherBuild findOtherBuild(const QString &given);

// One run of the other build on one file: its JSON comparison of it, with arguments (no shell).
class OtherBuildRun
{
public:
    OtherBuildRun() = default;
    ~OtherBuildRun(); // ends a run that was not waited for
    OtherBuildRun(const OtherBuildRun &) = delete;
    OtherBuildRun &operator=(const OtherBuildRun &) = delete;

    // Starts it; the command meanwhile reads the file itself.
    void start(const QString &program, const QStringList &arguments);
    // Waits for it to end; its whole standard output, or an error that says why there is none.
    bool finish(QByteArray &output, QString &error);

private:
    QProcess m_process;
};

} // namespace XmlLineBreaks

#endif // OTHERBUILD_H
