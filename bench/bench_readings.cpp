/*
 * Parses the options and goes one of three ways: timing tables for one or more document sizes, a
 * byte comparison of two whole runs, or, when started as a child by itself, one measurement
 * printed on stdout. The table path generates the documents first, gathers runs in rounds, folds
 * the repeated runs into one result per document and task, and only then prints and judges.
 * Verdicts travel upwards as bools and end as the exit code. The work folder belongs to main() and
 * must outlive the run, since children read and write there.
 */
#include "benchdocument.h"
#include "filecomparison.h"
#include "measurement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

// bench_readings: times the four readings of a generated document against one bare stream-reader
// scan of it, with the peak and the idle resident memory of each, each measured in a child
// process of its own (this executable, started again with the hidden --child-* options).

namespace {

// Targets the program is held to.
constexpr double wholeRunPerBareScan = 20;
// The printed target line in printTable() spells out 5 and 16 MiB as text, so a change here or to
// the allowance below must be made there as well.
constexpr double peakPerFileSize = 5;
constexpr qint64 peakAllowanceKiB = 16 * 1024;
constexpr qint64 idleAllowanceKiB = 4 * 1024;
constexpr double scalingAllowance = 1.1; // of the growth of the document

// The exit code when the measurements ran but a target was missed; 1 is for a failure to
// measure at all, 2 for bad options.
constexpr int missedTargetExitCode = 3;

// The order in which each round measures and each table prints. BareScan has to stay in the list,
// because printTable() divides by its time; WholeRunLiteral is left to runLiteralCheck(), as it
// takes minutes.
const Task tableTasks[] = { Task::BareScan,     Task::Preprocessing, Task::StreamReaderProcessed,
                            Task::StreamReader, Task::SimpleReader,  Task::WholeRun };

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// new Task without a title. Tables pad titles to 44 characters without cutting, so a longer one
// shifts its columns.
QString taskTitle(Task task)
{
    switch (task) {
    case Task::BareScan:
        return QStringLiteral("(a) bare QXmlStreamReader scan, count only");
    case Task::Preprocessing:
        return QStringLiteral("(b1) preprocessing reading");
    case Task::StreamReaderProcessed:
        return QStringLiteral("(b2) stream reader, breaks as &#10;");
    case Task::StreamReader:
        return QStringLiteral("(b3) stream reader");
    case Task::SimpleReader:
        return QStringLiteral("(b4) QXmlSimpleReader");
    case Task::WholeRun:
        return QStringLiteral("(c) whole run, runReadings()");
    case Task::WholeRunLiteral:
        return QStringLiteral("whole run, literal rewrite");
    }
    return QString();
}

QString mib(qint64 kib)
{
    return QString::number(double(kib) / 1024, 'f', 1);
}

QString yesNo(bool met)
{
    return met ? QStringLiteral("yes") : QStringLiteral("NO, target missed");
}

struct Document
{
    int elements = 0;
    QString path;
    qint64 bytes = 0;
};

// Writes the file anew on each call. The path holds the count and the seed but not the multi-line
// share, so in a kept work folder a document with another share replaces the earlier one.
bool generateDocument(const QDir &workDir, const BenchDocumentOptions &options, Document *document)
{
    // Filled in before the write, so that a caller can name the path when writing fails; bytes is
    // set only after success.
    document->elements = options.matchingElements;
    document->path = workDir.filePath(
            QStringLiteral("document-%1-%2.xml").arg(options.matchingElements).arg(options.seed));
    err() << "Generating " << document->path << " ..." << Qt::endl;
    if (!writeBenchDocument(document->path, options))
        return false;
    document->bytes = QFileInfo(document->path).size();
    return true;
}

// The task name keeps the fast and the literal whole run of one document in separate files, which
// runLiteralCheck() needs; repeated runs of one task share a path.
QString outputPath(const QDir &workDir, int elements, Task task)
{
    return workDir.filePath(QStringLiteral("output-%1-%2.txt").arg(elements).arg(taskName(task)));
}

// Times are the fastest of the runs, since other load on the machine only ever adds to them;
// memory is the worst of them.
Measurement combineRuns(const std::vector<Measurement> &runs)
{
    // Needs at least one run, which main() ensures by refusing fewer than one repetition. Each
    // field gets its own minimum, so wall time and CPU time in the result may stem from different
    // runs.
    auto fastest = [&runs](double Measurement::*field) {
        double value = runs.front().*field;
        for (const Measurement &run : runs)
            value = qMin(value, run.*field);
        return value;
    };
    // Starts from the run whose memory grew most, so that the before and idle figures stay a pair
    // from one process. With 10000 to 12000 KiB in one run and 11500 to 12500 in another, growth
    // is 2000 against 1000 and the first is taken, though its idle figure is the lower.
    Measurement result = *std::max_element(runs.begin(), runs.end(),
                                           [](const Measurement &a, const Measurement &b) {
                                               return a.residentIdleKiB - a.residentBeforeKiB
                                                       < b.residentIdleKiB - b.residentBeforeKiB;
                                           });
    result.seconds = fastest(&Measurement::seconds);
    result.cpuSeconds = fastest(&Measurement::cpuSeconds);
    result.preprocessSeconds = fastest(&Measurement::preprocessSeconds);
    // The run with the largest growth need not have the highest peak, so the peak is raised
    // separately.
    for (const Measurement &run : runs)
        result.peakKiB = qMax(result.peakKiB, run.peakKiB);
    return result;
}

using Results = QMap<Task, Measurement>;

// Returns whether the whole run met every target.
bool printTable(const Document &document, const Results &results)
{
    const double bare = results.value(Task::BareScan).seconds;
    out() << Qt::endl
          << QStringLiteral("Measurement").leftJustified(44)
          << "    Seconds   x bare    CPU s   Peak RSS MiB" << Qt::endl;
    for (Task task : tableTasks) {
        const Measurement m = results.value(task);
        out() << taskTitle(task).leftJustified(44)
              << QString::number(m.seconds, 'f', 3).rightJustified(11)
              << QString::number(m.seconds / bare, 'f', 2).rightJustified(9)
              << QString::number(m.cpuSeconds, 'f', 3).rightJustified(9)
              << mib(m.peakKiB).rightJustified(15) << Qt::endl;
        if (task == Task::Preprocessing) {
            out() << QStringLiteral("       of which before its scan starts").leftJustified(44)
                  << QString::number(m.preprocessSeconds, 'f', 3).rightJustified(11)
                  << QString::number(m.preprocessSeconds / bare, 'f', 2).rightJustified(9)
                  << Qt::endl;
        }
    }

    const Measurement whole = results.value(Task::WholeRun);
    const double wholeRatio = whole.seconds / bare;
    // Bytes are turned into KiB before the allowance is added. For a file of 10485760 bytes that
    // is 51200 + 16384 = 67584 KiB, shown as 66.0 MiB.
    const qint64 peakLimitKiB = qint64(peakPerFileSize * document.bytes / 1024) + peakAllowanceKiB;
    // Negative when the process idles with less memory than it had before the readings; that meets
    // the target, and the printed number then brings its own minus sign in place of the plus.
    const qint64 idleGrowthKiB = whole.residentIdleKiB - whole.residentBeforeKiB;
    const bool timeMet = wholeRatio <= wholeRunPerBareScan;
    const bool peakMet = whole.peakKiB <= peakLimitKiB;
    const bool idleMet = idleGrowthKiB <= idleAllowanceKiB;
    out() << Qt::endl
          << "Whole run <= " << wholeRunPerBareScan
          << " x bare scan: " << QString::number(wholeRatio, 'f', 2) << " x: " << yesNo(timeMet)
          << Qt::endl
          << "Whole run peak RSS <= 5 x file size + 16 MiB: " << mib(whole.peakKiB) << " MiB of "
          << mib(peakLimitKiB) << " MiB: " << yesNo(peakMet) << Qt::endl
          << "RSS before the readings " << mib(whole.residentBeforeKiB) << " MiB, idle after them "
          << mib(whole.residentIdleKiB) << " MiB (" << (idleGrowthKiB >= 0 ? "+" : "")
          << mib(idleGrowthKiB) << " MiB); within " << mib(idleAllowanceKiB)
          << " MiB: " << yesNo(idleMet) << Qt::endl;
    return timeMet && peakMet && idleMet;
}

// Returns whether the whole run and the preprocessing reading scaled within the allowance.
bool printScaling(const Document &from, const Results &fromResults, const Document &to,
                  const Results &toResults)
{
    // One operand is converted first, since integer division would turn 150000 over 100000 into 1.
    // Growth there is 1.5 and the allowed time ratio 1.65.
    const double growth = double(to.elements) / from.elements;
    const double allowed = scalingAllowance * growth;
    out() << Qt::endl
          << "Scaling from " << from.elements << " to " << to.elements << " elements (x"
          << QString::number(growth, 'f', 1) << ", allowed x" << QString::number(allowed, 'f', 1)
          << "):" << Qt::endl;
    bool met = true;
    for (Task task : tableTasks) {
        const double ratio = toResults.value(task).seconds / fromResults.value(task).seconds;
        out() << "  " << taskTitle(task).leftJustified(44) << " x"
              << QString::number(ratio, 'f', 2).leftJustified(7);
        if (task == Task::WholeRun || task == Task::Preprocessing) {
            out() << yesNo(ratio <= allowed);
            met = met && ratio <= allowed;
        }
        out() << Qt::endl;
    }
    return met;
}

// Returns 0 when the targets are met, 1 as soon as a document cannot be written or a measurement
// fails, and missedTargetExitCode otherwise. A failed measurement ends the run before anything is
// printed to stdout, so no table rests on partial data.
int runTable(const QList<int> &elementCounts, const BenchDocumentOptions &baseOptions,
             int repetitions, const QDir &workDir)
{
    QList<Document> documents;
    for (int elements : elementCounts) {
        BenchDocumentOptions options = baseOptions;
        options.matchingElements = elements;
        Document document;
        if (!generateDocument(workDir, options, &document)) {
            err() << "Cannot write " << document.path << Qt::endl;
            return 1;
        }
        documents.append(document);
    }

    // Round by round over all sizes, so that load that comes and goes on the machine falls
    // on every size alike and the scaling ratios stay fair.
    std::vector<QMap<Task, std::vector<Measurement>>> runs(size_t(documents.size()));
    for (int round = 1; round <= repetitions; ++round) {
        for (int i = 0; i < documents.size(); ++i) {
            const Document &document = documents.at(i);
            for (Task task : tableTasks) {
                err() << "  round " << round << "/" << repetitions << ": " << document.elements
                      << " elements, " << taskName(task) << Qt::endl;
                const Measurement run = measureInChildProcess(
                        task, document.path, outputPath(workDir, document.elements, task));
                if (!run.ok) {
                    err() << "Measuring " << taskName(task) << " failed" << Qt::endl;
                    return 1;
                }
                runs[size_t(i)][task].push_back(run);
            }
        }
    }

    QList<Results> allResults;
    bool targetsMet = true;
    for (int i = 0; i < documents.size(); ++i) {
        const Document &document = documents.at(i);
        Results results;
        for (Task task : tableTasks)
            results.insert(task, combineRuns(runs[size_t(i)][task]));
        out() << Qt::endl
              << "Document: " << document.elements << " matching elements, "
              << qRound(baseOptions.multiLineShare * 100) << "% multi-line, seed "
              << baseOptions.seed << ": " << document.bytes << " bytes ("
              << mib(document.bytes / 1024) << " MiB, "
              << QString::number(double(document.bytes) / document.elements, 'f', 1)
              << " bytes/element)" << Qt::endl
              << "Bare scan found " << results.value(Task::BareScan).count << " matching elements."
              << Qt::endl
              << "Report lines are written to a file per measurement, formatted like Qt's default"
              << " message handler; fastest of " << repetitions << " runs, each in its own process."
              << Qt::endl;
        // printTable() stands first because && would skip it after an earlier miss, and that
        // document's table would not be printed. The same holds for printScaling() below.
        targetsMet = printTable(document, results) && targetsMet;
        allResults.append(results);
    }
    // Starts at 1, as the first size given is the base for the ratios; with a single size nothing
    // is compared.
    for (int i = 1; i < documents.size(); ++i) {
        targetsMet = printScaling(documents.first(), allResults.first(), documents.at(i),
                                  allResults.at(i))
                && targetsMet;
    }
    if (!targetsMet) {
        out() << Qt::endl << "At least one target was missed." << Qt::endl;
        return missedTargetExitCode;
    }
    return 0;
}

// Runs the same document through both rewrites and judges only the bytes of their output; the
// times are shown but held to no target. Returns 0 solely for identical output, and 1 for a
// difference as well as for a failure.
int runLiteralCheck(int elements, const BenchDocumentOptions &baseOptions, const QDir &workDir)
{
    BenchDocumentOptions options = baseOptions;
    options.matchingElements = elements;
    Document document;
    if (!generateDocument(workDir, options, &document)) {
        err() << "Cannot write " << document.path << Qt::endl;
        return 1;
    }
    const QString fastOutput = outputPath(workDir, elements, Task::WholeRun);
    const QString literalOutput = outputPath(workDir, elements, Task::WholeRunLiteral);
    err() << "  whole run, fast rewrite" << Qt::endl;
    const Measurement fast = measureInChildProcess(Task::WholeRun, document.path, fastOutput);
    err() << "  whole run, literal rewrite (minutes)" << Qt::endl;
    const Measurement literal =
            measureInChildProcess(Task::WholeRunLiteral, document.path, literalOutput);
    if (!fast.ok || !literal.ok) {
        err() << "A whole run failed" << Qt::endl;
        return 1;
    }
    const FileComparison comparison = compareFiles(fastOutput, literalOutput);

    out() << Qt::endl
          << "Literal check on " << elements << " matching elements, seed " << options.seed << " ("
          << document.bytes << " bytes)" << Qt::endl
          << "  whole run, fast rewrite:    " << QString::number(fast.seconds, 'f', 3) << " s, "
          << QFileInfo(fastOutput).size() << " bytes of output" << Qt::endl
          << "  whole run, literal rewrite: " << QString::number(literal.seconds, 'f', 3) << " s, "
          << QFileInfo(literalOutput).size() << " bytes of output" << Qt::endl;
    if (!comparison.ok) {
        out() << "  outputs could not be read" << Qt::endl;
        return 1;
    }
    if (comparison.identical) {
        out() << "  outputs byte-identical: yes" << Qt::endl;
        return 0;
    }
    out() << "  outputs byte-identical: NO, first difference at byte " << comparison.firstDifference
          << " (line " << comparison.line << ")" << Qt::endl;
    return 1;
}

// The child side of measureInChildProcess(). The measurement line is printed even when ok is
// false, because the parent takes its verdict from that line and looks at how the child ended, not
// at its exit code.
int runChild(const QCommandLineParser &parser)
{
    Task task;
    if (!taskFromName(parser.value(QLatin1String(childTaskOption)), &task))
        return 2;
    const Measurement m = measureHere(task, parser.value(QLatin1String(childDocumentOption)),
                                      parser.value(QLatin1String(childOutputOption)));
    out() << m.toLine() << Qt::endl;
    return m.ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Times the four readings of a generated document against a bare stream-reader "
            "scan, with their peak and idle resident memory."));
    parser.addHelpOption();
    const QCommandLineOption elementsOption(
            { QStringLiteral("n"), QStringLiteral("elements") },
            QStringLiteral("Matching elements in the document (default 100000); give it again "
                           "for more sizes, compared for scaling with the first."),
            QStringLiteral("count"));
    const QCommandLineOption seedOption({ QStringLiteral("s"), QStringLiteral("seed") },
                                        QStringLiteral("Seed of the document generator."),
                                        QStringLiteral("seed"),
                                        QString::number(BenchDocumentOptions::defaultSeed));
    const QCommandLineOption shareOption(
            QStringLiteral("multi-line-share"),
            QStringLiteral("Share of matching elements with a multi-line TEXT value."),
            QStringLiteral("fraction"), QStringLiteral("0.4"));
    const QCommandLineOption repeatOption(
            { QStringLiteral("r"), QStringLiteral("repeat") },
            QStringLiteral("Runs of each measurement; the fastest counts."), QStringLiteral("runs"),
            QStringLiteral("3"));
    const QCommandLineOption literalOption(
            QStringLiteral("literal-check"),
            QStringLiteral(
                    "Instead of timing, compare the output of the whole run with the fast "
                    "and with the literal line-feed rewrite (minutes for 100000 elements)."));
    const QCommandLineOption workDirOption(
            QStringLiteral("work-dir"),
            QStringLiteral("Keep documents and outputs in this folder instead of a temporary one."),
            QStringLiteral("dir"));
    parser.addOptions({ elementsOption, seedOption, shareOption, repeatOption, literalOption,
                        workDirOption });
    // The names come from the constants with which measureInChildProcess() builds the command
    // line, so both sides change together. Hidden options still parse; they are just not listed in
    // the help.
    QList<QCommandLineOption> childOptions;
    for (const char *name : { childTaskOption, childDocumentOption, childOutputOption }) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        childOptions.append(option);
    }
    parser.addOptions(childOptions);
    parser.process(app);

    // Tested before the other options are read, so a child neither needs them nor creates a
    // temporary folder.
    if (parser.isSet(QLatin1String(childTaskOption)))
        return runChild(parser);

    QList<int> elementCounts;
    // Values keep the order of the command line, and the first becomes the base for scaling.
    // showHelp(2) ends the process, so a bad count is never appended.
    for (const QString &value : parser.values(elementsOption)) {
        bool ok = false;
        const int count = value.toInt(&ok);
        if (!ok || count <= 0)
            parser.showHelp(2);
        elementCounts.append(count);
    }
    if (elementCounts.isEmpty())
        elementCounts.append(100000);
    BenchDocumentOptions options;
    bool seedOk = false;
    bool shareOk = false;
    bool repeatOk = false;
    options.seed = parser.value(seedOption).toUInt(&seedOk);
    options.multiLineShare = parser.value(shareOption).toDouble(&shareOk);
    const int repetitions = parser.value(repeatOption).toInt(&repeatOk);
    // generateDouble() yields values from 0 up to but not including 1, so a share of 0 gives no
    // multi-line values and a share of 1 gives them to each matching element.
    if (!seedOk || !shareOk || !repeatOk || repetitions < 1 || options.multiLineShare < 0
        || options.multiLineShare > 1)
        parser.showHelp(2);

    // Created even when --work-dir is given, where it stays unused. Its destructor removes the
    // folder with its contents when main() returns, so the run has to finish inside this scope.
    QTemporaryDir temporaryDir;
    QDir workDir(temporaryDir.path());
    if (parser.isSet(workDirOption)) {
        workDir.setPath(parser.value(workDirOption));
        // mkpath() on the dot creates the folder itself, with missing parents, and succeeds if it
        // is there already.
        if (!workDir.mkpath(QStringLiteral(".")))
            return 1;
    } else if (!temporaryDir.isValid()) {
        return 1;
    }

    if (parser.isSet(literalOption))
        return runLiteralCheck(elementCounts.first(), options, workDir);
    return runTable(elementCounts, options, repetitions, workDir);
}
