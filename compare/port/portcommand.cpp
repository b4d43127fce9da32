#include "portcommand.h"

#include "commandline.h"
#include "inputfile.h"
#include "otherbuild.h"
#include "portjsonwriter.h"
#include "portreport.h"
#include "porttablewriter.h"
#include "porttextwriter.h"
#include "terminal.h"

#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

const QString commandName = QStringLiteral("xmllinebreaks-compare");

std::unique_ptr<PortWriter> writerFor(OutputFormat format, QFile &standardOutput, QTextStream &out)
{
    switch (format) {
    case OutputFormat::Json:
        return std::make_unique<PortJsonWriter>(standardOutput);
    case OutputFormat::Table:
        return std::make_unique<PortTableWriter>(out, outputWidth());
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

int runPortCommand(const CommandOptions &options, QFile &standardOutput, QTextStream &out,
                   QTextStream &err)
{
    const OtherBuild other = findOtherBuild(options.otherBuild);
    if (!other.error.isEmpty()) {
        err << commandName << ": the Qt " << otherQtMajor() << " build " << other.path << ": "
            << other.error << '\n';
        return 2;
    }
    // The writer ends its output (the JSON's closing brackets) before the status is returned.
    int status = 0;
    {
        const std::unique_ptr<PortWriter> writer = writerFor(options.format, standardOutput, out);
        PortReport report(other.path, options.selection, *writer);
        for (const QString &argument : options.files) {
            const InputFile file(argument);
            if (!file.isReadable()) {
                out.flush();
                err << commandName << ": " << file.displayName() << ": " << file.errorString()
                    << '\n';
                err.flush();
                status = qMax(status, 2);
                continue;
            }
            status = qMax(status, statusOf(report.report(file.path(), file.displayName(), err)));
        }
    }
    out.flush();
    return status;
}
