#include "port/portcommand.h"

#include "cli/argumentbytes.h"
#include "cli/commandline.h"
#include "cli/inputfile.h"
#include "cli/standardoutput.h"
#include "cli/terminal.h"
#include "core/failure.h"
#include "port/otherbuild.h"
#include "port/portjsonwriter.h"
#include "port/portreport.h"
#include "port/porttablewriter.h"
#include "port/porttextwriter.h"

#include <QTextStream>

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
