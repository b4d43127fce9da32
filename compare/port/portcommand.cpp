#include "port/portcommand.h"

#include "cli/argumentbytes.h"
#include "cli/commandline.h"
#include "cli/configuration.h"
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
#include <optional>
#include <vector>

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
PortOutcome reportFound(PortReport &report, const DocumentFile &file, const LintSettings &settings,
                        QTextStream &err)
{
    const HeldFolder::Hold folder = file.folder->holdForFile();
    QString error = folder.errorString();
    if (folder.isValid()) {
        struct stat status;
        const int handle = openRegularFileAt(folder.handle(), file.name, status, error);
        if (handle >= 0) {
            const PortOutcome outcome =
                    report.reportOpened(handle, file.displayName, settings, err);
            ::close(handle);
            return outcome;
        }
    }
    writeFailure(err, Failure { FailureKind::Unreadable, error, file.displayName });
    return PortOutcome::Error;
}

// A document to compare, with its settings, or an entry to say in its place.
struct PortFile
{
    DocumentFile file; // found by a walk, or named (with a path and no folder)
    const InputFile *named = nullptr; // a FILE named on the command line, opened as named
    LintSettings settings;
};

// What --port compares, and with which settings, as --check would: each document's
// configuration file and the command line over it, the walk's globs from the file of the
// folder named. None, with failure set, where a configuration that applies cannot be read.
class PortFiles
{
public:
    explicit PortFiles(const CommandOptions &options)
        : m_options(options), m_finder(options.configuration, options.configurationPath)
    {
    }

    bool add(const QString &argument, const ArgumentBytes &argumentBytes)
    {
        const QByteArray nativeName = argumentBytes.nativeName(argument);
        if (argument != QLatin1String("-") && isFaithfulFileName(nativeName)) {
            const bool folder = QFileInfo(argument).isDir();
            std::optional<Failure> failure;
            const Configuration *configuration = folder ? m_finder.forFolder(argument, failure)
                                                        : m_finder.forDocument(argument, failure);
            if (failure)
                return fail(*failure);
            const LintChoices choices = combinedChoices(configuration, m_options.choices);
            DocumentFileFilter filter = m_options.fileFilter;
            filter.includeGlobs = choices.include.value_or(QStringList());
            filter.excludeGlobs = choices.exclude;
            // A hook names the files itself: the exclude globs leave them out as a walk would.
            if (folder || !namedDocumentFile(argument, filter).errorString.isEmpty()) {
                for (const DocumentFile &found : listDocumentFiles({ argument }, filter)) {
                    PortFile file { found, nullptr, {} };
                    if (found.errorString.isEmpty()
                        && !settingsOf(found.path, file.settings, found.folder))
                        return false;
                    m_files.append(file);
                }
                return true;
            }
        }
        m_named.push_back(std::make_unique<InputFile>(argument, nativeName, InputUse::Read));
        PortFile file { DocumentFile(), m_named.back().get(), {} };
        // Standard input is a document of the working folder.
        if (!settingsOf(argument == QLatin1String("-") ? QStringLiteral("./-") : argument,
                        file.settings))
            return false;
        m_files.append(file);
        return true;
    }

    const QVector<PortFile> &files() const { return m_files; }
    const std::optional<Failure> &failure() const { return m_failure; }

private:
    bool fail(const Failure &failure)
    {
        m_failure = failure;
        return false;
    }

    // A document a walk found (in folder) has its configuration looked for through the walk's
    // folders.
    bool settingsOf(const QString &path, LintSettings &settings,
                    const std::shared_ptr<HeldFolder> &folder = nullptr)
    {
        std::optional<Failure> failure;
        const Configuration *configuration = m_finder.forFoundDocument(folder, path, failure);
        if (failure)
            return fail(*failure);
        settings = lintSettingsFor(configuration, m_options.choices, path);
        return true;
    }

    const CommandOptions &m_options;
    ConfigurationFinder m_finder;
    QVector<PortFile> m_files;
    std::vector<std::unique_ptr<InputFile>> m_named; // kept to the end: their temporary files
    std::optional<Failure> m_failure;
};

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
    // Every configuration that applies is read before any document is compared: one that
    // cannot be stops the command, as it stops --check.
    PortFiles files(options);
    for (const QString &argument : options.files) {
        if (!files.add(argument, argumentBytes)) {
            writeFailure(err, *files.failure());
            return files.failure()->exitStatus();
        }
    }
    // Each folder stays open from its first file to its last.
    for (const PortFile &file : files.files()) {
        if (file.file.folder && file.file.errorString.isEmpty())
            file.file.folder->expectFile();
    }
    int status = 0;
    {
        // The writer ends its output (the JSON's closing brackets) when it goes.
        const std::unique_ptr<PortWriter> writer =
                writerFor(options.format, outputWidth(options.width), standardOutput, out);
        PortReport report(other.path, *writer, options.otherBuildTimeout);
        for (const PortFile &file : files.files()) {
            out.flush();
            const DocumentFile &found = file.file;
            if (file.named && !file.named->isReadable()) {
                const Failure failure { FailureKind::Unreadable, file.named->errorString(),
                                        file.named->displayName() };
                writeFailure(err, failure);
                status = qMax(status, failure.exitStatus());
                continue;
            }
            if (!file.named && !found.errorString.isEmpty()) {
                const Failure failure { found.errorKind, found.errorString, found.displayName };
                writeFailure(err, failure);
                status = qMax(status, failure.exitStatus());
                continue;
            }
            PortOutcome outcome = PortOutcome::Same;
            if (file.named)
                outcome = report.report(file.named->path(), file.named->displayName(),
                                        file.settings, err);
            else if (found.folder)
                outcome = reportFound(report, found, file.settings, err);
            else
                outcome = report.report(found.path, found.displayName, file.settings, err);
            status = qMax(status, statusOf(outcome));
            out.flush();
            if (reportOutputLost(standardOutput, err))
                return 2;
        }
    }
    if (options.exitZero && status == 1)
        status = 0;
    out.flush();
    return reportOutputLost(standardOutput, err) ? 2 : status;
}

} // namespace XmlLineBreaks
