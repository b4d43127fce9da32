#ifndef OTHERBUILD_H
#define OTHERBUILD_H

#include "port/boundedprocess.h"

#include <QByteArray>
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
// install name; checked by asking it its version, which must name the other Qt. A name with a
// slash is a path; a bare name is looked for in PATH as a shell does, but only in its folders
// given by an absolute path, never in the current folder (an empty entry or "."). Each run of
// it, the version's too, is ended after timeoutSeconds (0: never).
OtherBuild findOtherBuild(const QString &given, int timeoutSeconds);

// The most of the other build's standard output that --port holds for a file of fileSize
// bytes: 64 MiB and 64 bytes for each of the file's, at most 1 GiB. Its JSON comparison of a
// document is far smaller; a build that writes more is ended, and the file fails.
qint64 otherBuildOutputLimit(qint64 fileSize);

// One run of the other build on one file: its JSON comparison of it, with arguments (no shell),
// read as it comes, within its bounds.
class OtherBuildRun
{
public:
    // Starts it; the command meanwhile reads the file itself. input: a descriptor of the file
    // that it reads as its standard input, or -1.
    void start(const QString &program, const QStringList &arguments, qint64 outputLimit,
               int timeoutSeconds, int input = -1);
    // Waits for it to end; false, with an error that says why, where it did not end by
    // itself with status 0. Its whole standard output wherever it ended by itself, whatever
    // its status: a comparison that failed is in its JSON too.
    bool finish(QByteArray &output, QString &error);

private:
    BoundedProcess m_process;
    qint64 m_outputLimit = 0;
    int m_timeoutSeconds = 0;
};

} // namespace XmlLineBreaks

#endif // OTHERBUILD_H
