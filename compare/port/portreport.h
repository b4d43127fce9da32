#ifndef PORTREPORT_H
#define PORTREPORT_H

#include "lint/lintsettings.h"
#include "src/readingsink.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace XmlLineBreaks {

class PortWriter;

// What one file came to under --port; the command's exit status is the worst of its files'.
enum class PortOutcome {
    Same, // both builds read it alike
    Differs, // a difference was written
    Error, // either build could not compare it: a line on the error stream
};

// --port: each file read by this build and by the other one (through its JSON), and every
// difference between them written with its cause.
class PortReport
{
public:
    // otherBuild: the path of the other build, found and checked already.
    PortReport(const QString &otherBuild, PortWriter &writer, int otherBuildTimeout = 0);

    // Each document with its own settings (its configuration's and the command line's): the
    // elements and attributes both builds compare, and the causes reported.
    PortOutcome report(const QString &path, const QString &displayName,
                       const LintSettings &settings, QTextStream &err);
    // A file a folder's walk opened: the other build reads it from its descriptor, and this
    // one through the descriptor's own name, so that neither opens it by its path again.
    PortOutcome reportOpened(int handle, const QString &displayName, const LintSettings &settings,
                             QTextStream &err);

private:
    PortOutcome compare(const QString &path, int handle, const QString &displayName,
                        const LintSettings &settings, QTextStream &err);

    QString m_otherBuild;
    int m_otherBuildTimeout = 0; // seconds for each of its runs; 0: no bound
    PortWriter &m_writer;
};

} // namespace XmlLineBreaks

#endif // PORTREPORT_H
