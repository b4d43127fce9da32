#include "commandline.h"
#include "documentcomparison.h"
#include "documentfiles.h"
#include "inputfile.h"
#include "jsonwriter.h"
#include "lintcommand.h"
#include "lintrun.h"
#include "tablewriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <memory>

// xmllinebreaks-compare: the readings of each FILE side by side, as a table or as JSON; or,
// with --check and --fix, the literal line breaks in its attribute values.

namespace {

constexpr int usageStatus = 2;

int statusOf(LintOutcome outcome)
{
    switch (outcome) {
    case LintOutcome::Clean:
        return 0;
    case LintOutcome::Found:
        return 1;
    case LintOutcome::Error:
        return 2;
    }
    return 2;
}

void setUtf8(QTextStream &stream)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    stream.setCodec("UTF-8");
#else
    stream.setEncoding(QStringConverter::Utf8);
#endif
}

// --check, and --fix --in-place: folders walked, files checked in parallel. Standard input is
// kept in a temporary file first, as for the comparison.
int runLintOnFiles(const CommandOptions &options, QFile &standardOutput)
{
    std::vector<std::unique_ptr<InputFile>> standardInput;
    QVector<LintFile> files;
    for (const DocumentFile &file : listDocumentFiles(options.files, options.fileFilter)) {
        LintFile lintFile { file.path, file.displayName, file.errorString };
        if (file.path == QLatin1String("-")) {
            standardInput.push_back(std::make_unique<InputFile>(file.path));
            lintFile.path = standardInput.back()->path();
            lintFile.errorString = standardInput.back()->errorString();
        }
        files.append(lintFile);
    }
    QFile standardError;
    standardError.open(stderr, QIODevice::WriteOnly);
    LintRunOptions lint;
    lint.selection = options.selection;
    lint.format = options.diagnosticFormat;
    lint.fixInPlace = options.mode == CommandMode::Fix;
    lint.jobs = options.jobs;
    return runLint(files, lint, standardOutput, standardError);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("xmllinebreaks-compare"));
    QCoreApplication::setApplicationVersion(QStringLiteral(XMLLINEBREAKS_VERSION));

    QTextStream err(stderr);
    setUtf8(err);
    const ParsedCommandLine parsed = parseCommandLine(application);
    if (!parsed.usageError.isEmpty()) {
        err << "xmllinebreaks-compare: " << parsed.usageError
            << "\nTry 'xmllinebreaks-compare --help' for more information.\n";
        return usageStatus;
    }
    const CommandOptions &options = parsed.options;

    QFile standardOutput;
    standardOutput.open(stdout, QIODevice::WriteOnly);
    if (options.mode == CommandMode::Check || (options.mode == CommandMode::Fix && options.inPlace))
        return runLintOnFiles(options, standardOutput);
    QTextStream out(&standardOutput);
    setUtf8(out);
    std::unique_ptr<JsonWriter> json;
    if (options.mode == CommandMode::Compare && options.format == OutputFormat::Json)
        json = std::make_unique<JsonWriter>(standardOutput);
    TableStyle style;
    style.width = outputWidth();
    style.color = useColor(options.color);
    style.showAttributes =
            options.selection.allAttributes || options.selection.attributeNames.size() > 1;

    int status = 0;
    bool firstTable = true;
    for (const QString &argument : options.files) {
        const InputFile file(argument);
        if (!file.isReadable()) {
            out.flush();
            err << "xmllinebreaks-compare: " << file.displayName() << ": " << file.errorString()
                << '\n';
            err.flush();
            status = qMax(status, 2);
            continue;
        }
        switch (options.mode) {
        case CommandMode::Check: // by runLintOnFiles()
            break;
        case CommandMode::Fix:
            out.flush();
            status = qMax(
                    status,
                    statusOf(fixLiteralBreaks(file.path(), file.displayName(), options.selection,
                                              options.inPlace, standardOutput, err)));
            break;
        case CommandMode::Compare: {
            const DocumentComparison comparison =
                    compareDocument(file.path(), file.displayName(), options.selection);
            if (json) {
                json->write(comparison);
            } else {
                if (!firstTable)
                    out << '\n';
                firstTable = false;
                writeTable(comparison, style, out);
                out.flush();
            }
            break;
        }
        }
    }
    return status;
}
