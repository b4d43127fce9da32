#include "cli/argumentbytes.h"
#include "cli/commandline.h"
#include "cli/commandlineoptions.h"
#include "cli/documentfiles.h"
#include "cli/inputfile.h"
#include "cli/standardoutput.h"
#include "comparison/documentcomparison.h"
#include "core/commandname.h"
#include "core/failure.h"
#include "core/keptuntilexit.h"
#include "core/removalonsignal.h"
#include "lint/checkingthreads.h"
#include "lint/lintcommand.h"
#include "lint/lintrun.h"
#include "lint/rulepages.h"
#include "lsp/standardstreams.h"
#include "output/jsonwriter.h"
#include "output/tablewriter.h"
#include "port/otherbuild.h"
#include "port/portcommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>

// The command: the readings of each FILE side by side, as a table or as JSON; or,
// with --check and --fix, the literal line breaks in its attribute values; or, with --lsp, all
// of that for an editor, as a language server; or, with --port, what reading it with the other
// Qt major version changes.

namespace XmlLineBreaks {
namespace {

void setUtf8(QTextStream &stream)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    stream.setCodec("UTF-8");
#else
    stream.setEncoding(QStringConverter::Utf8);
#endif
}

// Each document's settings, from the configuration file that applies to it and the command
// line, each distinct one kept once.
class DocumentSettings
{
public:
    explicit DocumentSettings(const CommandOptions &options)
        : m_options(options), m_finder(options.configuration, options.configurationPath)
    {
    }

    // The filter of the walk below a folder, or of a file named.
    std::optional<DocumentFileFilter> filterFor(const QString &argument, bool folder)
    {
        std::optional<Failure> failure;
        const Configuration *configuration = folder ? m_finder.forFolder(argument, failure)
                                                    : m_finder.forDocument(argument, failure);
        if (failure) {
            m_failure = failure;
            return std::nullopt;
        }
        const LintChoices choices = combinedChoices(configuration, m_options.choices);
        DocumentFileFilter filter = m_options.fileFilter;
        filter.includeGlobs = choices.include.value_or(QStringList());
        filter.excludeGlobs = choices.exclude;
        return filter;
    }

    // The row of the document's settings in settings(); -1 where it cannot be had. A document
    // a walk found (in folder) has its configuration looked for through the walk's folders.
    int settingsOf(const QString &path, const std::shared_ptr<HeldFolder> &folder = nullptr)
    {
        // A walk's files come folder by folder: where the folder's configuration has no
        // [path:GLOB] section, every file of it has the settings of the one before.
        if (folder && folder == m_lastFolder)
            return m_lastRow;
        std::optional<Failure> failure;
        const Configuration *configuration = m_finder.forFoundDocument(folder, path, failure);
        if (failure) {
            m_failure = failure;
            return -1;
        }
        const LintSettings settings = lintSettingsFor(configuration, m_options.choices, path);
        int row = m_settings.size() - 1;
        while (row >= 0 && !same(m_settings.at(row), settings))
            --row;
        if (row < 0) {
            m_settings.append(settings);
            row = m_settings.size() - 1;
        }
        const bool sameForFolder = !configuration || configuration->paths.isEmpty();
        m_lastFolder = sameForFolder ? folder : nullptr;
        m_lastRow = row;
        return row;
    }

    const QVector<LintSettings> &settings() const { return m_settings; }
    const std::optional<Failure> &failure() const { return m_failure; }

private:
    static bool same(const LintSettings &a, const LintSettings &b)
    {
        const ReadingSelection &x = a.selection;
        const ReadingSelection &y = b.selection;
        return a.rules == b.rules && x.allElements == y.allElements
                && x.allAttributes == y.allAttributes && x.elementNames == y.elementNames
                && x.attributeNames == y.attributeNames
                && x.ignoredElementNames == y.ignoredElementNames
                && x.ignoredAttributeNames == y.ignoredAttributeNames;
    }

    const CommandOptions &m_options;
    ConfigurationFinder m_finder;
    QVector<LintSettings> m_settings;
    std::optional<Failure> m_failure;
    std::shared_ptr<HeldFolder> m_lastFolder; // whose files all have m_lastRow
    int m_lastRow = -1;
};

// --check, and --fix --in-place: folders walked, files checked in parallel. A FILE named on the
// command line is taken as the comparison takes it: standard input and a FIFO kept in a
// temporary file, a name that does not decode faithfully refused.
int runLintOnFiles(const CommandOptions &options, const ArgumentBytes &argumentBytes,
                   StandardOutput &standardOutput, QTextStream &err)
{
    // Started now, while the walks find the files. Where no FILE is a folder there are no more
    // files than FILEs: no more threads are started than they can use.
    const bool walks =
            std::any_of(options.files.cbegin(), options.files.cend(), [](const QString &argument) {
                return argument != QLatin1String("-") && QFileInfo(argument).isDir();
            });
    CheckingThreads threads(walks ? options.jobs : qMin(options.jobs, int(options.files.size())));
    const InputUse use = options.inPlace ? InputUse::Replace : InputUse::Read;
    std::vector<std::unique_ptr<InputFile>> named; // kept to the end: their temporary files
    QVector<LintFile> files;
    DocumentSettings settings(options);
    for (const QString &argument : options.files) {
        const QByteArray nativeName = argumentBytes.nativeName(argument);
        // A hook names the files itself: the exclude globs leave them out as a walk would.
        if (argument != QLatin1String("-") && isFaithfulFileName(nativeName)) {
            const bool folder = QFileInfo(argument).isDir();
            const std::optional<DocumentFileFilter> filter = settings.filterFor(argument, folder);
            if (!filter)
                break;
            if (folder || !namedDocumentFile(argument, *filter).errorString.isEmpty()) {
                QVector<DocumentFile> found = listDocumentFiles({ argument }, *filter);
                if (files.capacity() < files.size() + found.size())
                    files.reserve(qMax(files.size() + found.size(), 2 * files.capacity()));
                for (DocumentFile &file : found) {
                    LintFile lintFile;
                    if (file.errorString.isEmpty())
                        lintFile.settings = settings.settingsOf(file.path, file.folder);
                    lintFile.path = std::move(file.path);
                    lintFile.displayName = std::move(file.displayName);
                    lintFile.errorString = std::move(file.errorString);
                    lintFile.errorKind = file.errorKind;
                    lintFile.folder = std::move(file.folder);
                    lintFile.name = std::move(file.name);
                    files.append(std::move(lintFile));
                }
                continue;
            }
        }
        named.push_back(std::make_unique<InputFile>(argument, nativeName, use));
        const InputFile &file = *named.back();
        // Standard input is a document of the working folder.
        const QString documentPath =
                argument == QLatin1String("-") ? QStringLiteral("./-") : argument;
        LintFile lintFile(file.path(), file.displayName(), file.errorString());
        lintFile.settings = settings.settingsOf(documentPath);
        files.append(lintFile);
    }
    // A configuration that cannot be read stops the command before any document is read.
    if (settings.failure()) {
        writeFailure(err, *settings.failure());
        return settings.failure()->exitStatus();
    }
    QFile standardError;
    standardError.open(stderr, QIODevice::WriteOnly);
    LintRunOptions lint;
    lint.selection = options.selection;
    lint.rules = options.rules;
    lint.fileSettings = settings.settings();
    lint.format = options.checkFormat;
    lint.fixInPlace = options.mode == CommandMode::Fix && options.inPlace;
    lint.diff = options.diff;
    lint.jobs = options.jobs;
    lint.style.color = useColor(options.color);
    lint.style.width = outputWidth(options.width);
    lint.quiet = options.quiet;
    lint.totals = options.checkFormat.forPeople && !options.quiet;
    lint.statistics = options.statistics;
    lint.exitZero = options.exitZero;
    lint.verbose = options.verbose;
    const int status = runLint(files, lint, standardOutput, standardError, threads);
    // The process ends next: the system takes back the memory of every file's names and paths
    // at once.
    keepUntilExit(std::move(files));
    standardError.flush();
    if (reportOutputLost(standardOutput, err))
        return 2;
    return status;
}

// The comparison of each FILE, as a table or as JSON, or the fix of one to standard output.
int compareOrFixFiles(const CommandOptions &options, const ArgumentBytes &argumentBytes,
                      StandardOutput &standardOutput, QTextStream &out, QTextStream &err)
{
    std::unique_ptr<JsonWriter> json;
    if (options.mode == CommandMode::Compare && options.format == OutputFormat::Json)
        json = std::make_unique<JsonWriter>(standardOutput);
    TableStyle style;
    style.width = outputWidth(options.width);
    style.color = useColor(options.color);
    style.layout = options.layout;
    style.showAttributes =
            options.selection.allAttributes || options.selection.attributeNames.size() > 1;

    int status = 0;
    bool firstTable = true;
    for (const QString &argument : options.files) {
        const InputFile file(argument, argumentBytes.nativeName(argument),
                             options.inPlace ? InputUse::Replace : InputUse::Read);
        if (!file.isReadable()) {
            out.flush();
            const Failure failure { FailureKind::Unreadable, file.errorString(),
                                    file.displayName() };
            writeFailure(err, failure);
            status = qMax(status, failure.exitStatus());
            continue;
        }
        switch (options.mode) {
        case CommandMode::Check: // by runLintOnFiles()
            break;
        case CommandMode::Fix: {
            out.flush();
            DocumentSettings settings(options);
            const int row = settings.settingsOf(
                    argument == QLatin1String("-") ? QStringLiteral("./-") : argument);
            if (row < 0) {
                writeFailure(err, *settings.failure());
                return settings.failure()->exitStatus();
            }
            const LintSettings &chosen = settings.settings().at(row);
            LintReport report;
            report.failed = [&err](const Failure &failure) { writeFailure(err, failure); };
            status = qMax(status,
                          exitStatusOf(fixLiteralBreaks(file.path(), file.displayName(),
                                                        chosen.selection, options.inPlace,
                                                        standardOutput, report, chosen.rules)));
            break;
        }
        case CommandMode::LanguageServer:
        case CommandMode::Port: // run above
            break;
        case CommandMode::Compare: {
            const DocumentComparison comparison =
                    compareDocument(file.path(), file.displayName(), options.selection);
            if (comparison.failure) {
                out.flush();
                writeFailure(err, *comparison.failure);
                status = qMax(status, comparison.failure->exitStatus());
                // The JSON says it too, for the port report that reads it.
                if (json)
                    json->write(comparison);
            } else if (json) {
                json->write(comparison);
            } else {
                if (!firstTable)
                    out << '\n';
                firstTable = false;
                writeTable(comparison, style, out);
                out.flush();
                // The demo's names, which a document of its own seldom has: say what was
                // looked for, and how to see the rest.
                if (options.defaultNames && comparison.elements.isEmpty() && !comparison.failure) {
                    writeFailure(err,
                                 Failure { FailureKind::Note,
                                           QStringLiteral("no element %1 with an attribute "
                                                          "%2, the names the comparison "
                                                          "takes by default; --all shows "
                                                          "every attribute of every element")
                                                   .arg(listed(options.selection.elementNames),
                                                        listed(options.selection.attributeNames)),
                                           file.displayName() });
                }
            }
            break;
        }
        }
        out.flush();
        // The fix names the document it could not write itself.
        if (options.mode == CommandMode::Fix && standardOutput.failed())
            return 2;
        if (reportOutputLost(standardOutput, err))
            return 2;
    }
    out.flush();
    json.reset(); // writes the end of the JSON document
    if (reportOutputLost(standardOutput, err))
        return 2;
    // --fix of one file: a fix made is 1, unless told otherwise.
    if (options.exitZero && status == 1)
        return 0;
    return status;
}

} // namespace
} // namespace XmlLineBreaks

int main(int argc, char *argv[])
{
    using namespace XmlLineBreaks;
    // Before anything is held: a signal then removes the command's temporary files before it
    // ends the command.
    startRemovalOnSignals();
    reserveStandardStreams();
    const ArgumentBytes argumentBytes(argc, argv);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(commandName));
    // The Qt it runs on, which the port report asks of the other build.
    QCoreApplication::setApplicationVersion(versionText(QStringLiteral(XMLLINEBREAKS_VERSION)));

    QTextStream err(stderr);
    setUtf8(err);
    const ParsedCommandLine parsed = parseCommandLine(application);
    if (!parsed.usageError.isEmpty()) {
        const Failure failure { FailureKind::Usage, parsed.usageError };
        writeFailure(err, failure);
        return failure.exitStatus();
    }
    const CommandOptions &options = parsed.options;
    if (!options.explain.isEmpty()) {
        QTextStream out(stdout);
        setUtf8(out);
        out << rulePageMarkdown(options.explain);
        out.flush();
        return out.status() == QTextStream::Ok ? 0 : 2;
    }
    if (options.mode == CommandMode::LanguageServer)
        return runLanguageServer(std::make_shared<ServerConfiguration>(
                options.configuration, options.configurationPath, options.choices));

    StandardOutput standardOutput;
    if (options.mode == CommandMode::Check
        || (options.mode == CommandMode::Fix && (options.inPlace || options.diff)))
        return runLintOnFiles(options, argumentBytes, standardOutput, err);
    QTextStream out(&standardOutput);
    setUtf8(out);
    if (options.mode == CommandMode::Port)
        return runPortCommand(options, argumentBytes, standardOutput, out, err);
    return compareOrFixFiles(options, argumentBytes, standardOutput, out, err);
}
