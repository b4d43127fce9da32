#include "port/portcommand.h"

#include "cli/argumentbytes.h"
#include "cli/commandline.h"
#include "cli/documentfiles.h"
#include "cli/inputfile.h"
#include "cli/standardoutput.h"
#include "cli/terminal.h"
#include "core/failure.h"
#include "port/otherbuild.h"
#include "port/portjsonwriter.h"
#include "port/portreport.h"
#include "port/porttablewriter.h"
#include "port/porttextwriter.h"

#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

#include <memory>

namespace XmlLineBreaks {

namespace {

std::unique_ptr<PortWriter> writerFor(OutputFormat format, int width, QIODevice &standardOutput,
                                      QTextStream &out)
{
    switch (format) {
    case OutputFormat::Json:
        return std::make_unique<PortJsonWriter>(standardOutput);
    case OutputFormat::Table:
        return std::make_unique<PortTableWriter>(out, width);
    case OutputFormat::Text:
        break;
    }
    return std::make_unique<PortTextWriter>(out);
}

// A file of a folder's walk, opened through the folder the walk found it in.
PortOutcome reportFound(PortReport &report, const DocumentFile &file, QTextStream &err)
{
    const HeldFolder::Hold folder = file.folder->holdForFile();
    QString error = folder.errorString();
    if (folder.isValid()) {
        struct stat status;
        const int handle = openRegularFileAt(folder.handle(), file.name, status, error);
        if (handle >= 0) {
            const PortOutcome outcome = report.reportOpened(handle, file.displayName, err);
            ::close(handle);
            return outcome;
        }
    }
    writeFailure(err, Failure { FailureKind::Unreadable, error, file.displayName });
    return PortOutcome::Error;
}

int statusOf(PortOutcome outcome)
{
    switch (outcome) {
    case PortOutcome::Same:
        return 0;
    case PortOutcome::Differs:
        return 1;
    case PortOutcome::Error:
        return 2;
    }
    return 2;
}

} // namespace

int runPortCommand(const CommandOptions &options, const ArgumentBytes &argumentBytes,
                   StandardOutput &standardOutput, QTextStream &out, QTextStream &err)
{
    const OtherBuild other = findOtherBuild(options.otherBuild, options.otherBuildTimeout);
    if (!other.error.isEmpty()) {
        const Failure failure { FailureKind::OtherBuild,
                                otherBuildReason(other.path, other.error) };
        writeFailure(err, failure);
        return failure.exitStatus();
    }
    int status = 0;
    {
        // The writer ends its output (the JSON's closing brackets) when it goes.
        const std::unique_ptr<PortWriter> writer =
                writerFor(options.format, outputWidth(options.width), standardOutput, out);
        PortReport report(other.path, options.selection, *writer, options.otherBuildTimeout);
        for (const QString &argument : options.files) {
            // A folder is walked as --check walks it.
            if (argument != QLatin1String("-") && QFileInfo(argument).isDir()) {
                const QVector<DocumentFile> files =
                        listDocumentFiles({ argument }, options.fileFilter);
                // Each folder stays open from its first file to its last.
                for (const DocumentFile &found : files) {
                    if (found.folder && found.errorString.isEmpty())
                        found.folder->expectFile();
                }
                for (const DocumentFile &found : files) {
                    out.flush();
                    if (!found.errorString.isEmpty()) {
                        const Failure failure { found.errorKind, found.errorString,
                                                found.displayName };
                        writeFailure(err, failure);
                        status = qMax(status, failure.exitStatus());
                        continue;
                    }
                    if (found.folder) {
                        status = qMax(status, statusOf(reportFound(report, found, err)));
                    } else {
                        status = qMax(status,
                                      statusOf(report.report(found.path, found.displayName, err)));
                    }
                    out.flush();
                    if (reportOutputLost(standardOutput, err))
                        return 2;
                }
                continue;
            }
            const InputFile file(argument, argumentBytes.nativeName(argument), InputUse::Read);
            if (!file.isReadable()) {
                out.flush();
                const Failure failure { FailureKind::Unreadable, file.errorString(),
                                        file.displayName() };
                writeFailure(err, failure);
                status = qMax(status, failure.exitStatus());
                continue;
            }
            status = qMax(status, statusOf(report.report(file.path(), file.displayName(), err)));
            out.flush();
            if (reportOutputLost(standardOutput, err))
                return 2;
        }
    }
    out.flush();
    return reportOutputLost(standardOutput, err) ? 2 : status;
}

} // namespace XmlLineBreaks
