#include "barescan.h"
#include "benchdocument.h"
#include "commandmeasurement.h"
#include "messagefile.h"
#include "src/xmlreadings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>


// bench_compare: times xmllinebreaks-compare on a generated document against what it is held
// to, each run in a process of its own (its peak memory its own too): the program's whole run
// and a bare stream-reader scan, both this executable started again with --child, and a bare
// QDomDocument::setContent() of the file. Exits with 1 when a target is missed.

namespace {

constexpr double jsonPerWholeRun = 2;
constexpr double checkPerBareScan = 2;
constexpr double fixPerBareScan = 3;
constexpr double peakPerReference = 1.25;
constexpr qint64 peakFilePart = 8;
constexpr qint64 peakAllowanceKiB = 32 * 1024;
// --fix --all: its peak at most twice the file and 64 MiB, its time a share over --check --all.
constexpr qint64 fixPeakFilePart = 2;
constexpr qint64 fixPeakAllowanceKiB = 64 * 1024;
constexpr double fixAllPerCheckAll = 1.3;

// The children's work.

int bareScan(const QString &path)
{
    return countMatchingElements(path) > 0 ? 0 : 1;
}

int bareDom(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    return file.open(QIODevice::ReadOnly) && document.setContent(&file) ? 0 : 1;
}

// The log goes to standard output, which the harness points at a file.
int wholeRun(const QString &path)
{
    MessageFile messages(QStringLiteral("/dev/stdout"));
    if (!messages.isOpen())
        return 1;
    runReadings(path);
    return messages.flush() ? 0 : 1;
}

// The measurements of one run, each in a process of its own.
QList<Task> tasksFor(const QString &command, const QString &document, const QString &dense)
{
    const QString all = QStringLiteral("--all");
    const QString self = QCoreApplication::applicationFilePath();
    const QString child = QStringLiteral("--child");
    return {
        { QStringLiteral("bare QXmlStreamReader scan"),
          self,
          { child, QStringLiteral("bare-scan"), document },
          { 0 },
          {} },
        { QStringLiteral("bare QDomDocument::setContent()"),
          self,
          { child, QStringLiteral("bare-dom"), document },
          { 0 },
          {} },
        { QStringLiteral("xmllinebreaks: whole run, log to a file"),
          self,
          { child, QStringLiteral("whole-run"), document },
          { 0 },
          {} },
        { QStringLiteral("xmllinebreaks-compare --format json"),
          command,
          { QStringLiteral("--format"), QStringLiteral("json"), document },
          { 0 },
          {} },
        { QStringLiteral("xmllinebreaks-compare (table)"),
          command,
          { QStringLiteral("--color"), QStringLiteral("never"), document },
          { 0 },
          {} },
        { QStringLiteral("xmllinebreaks-compare --check"),
          command,
          { QStringLiteral("--check"), document },
          { 0, 1 },
          {} },
        { QStringLiteral("xmllinebreaks-compare --fix"),
          command,
          { QStringLiteral("--fix"), document },
          { 0, 1 },
          {} },
        { QStringLiteral("xmllinebreaks-compare --check --all"),
          command,
          { QStringLiteral("--check"), all, document },
          { 0, 1 },
          {} },
        { QStringLiteral("xmllinebreaks-compare --fix --all"),
          command,
          { QStringLiteral("--fix"), all, document },
          { 0, 1 },
          {} },
        { QStringLiteral("--check --all, a break in every value"),
          command,
          { QStringLiteral("--check"), all, dense },
          { 0, 1 },
          {} },
        { QStringLiteral("--fix --all, a break in every value"),
          command,
          { QStringLiteral("--fix"), all, dense },
          { 0, 1 },
          {} },
    };
}

// The table of measurements; whether every task ran as it should.
bool printMeasurements(const QList<Task> &tasks, int matchingElements, qint64 bytes,
                       int repetitions)
{
    out() << "Document: " << matchingElements << " matching elements, " << bytes << " bytes ("
          << mib(bytes / 1024) << " MiB); fastest of " << repetitions << " runs, peak of all"
          << Qt::endl
          << Qt::endl
          << QStringLiteral("Measurement").leftJustified(44) << "   Seconds  Peak RSS MiB  Exit"
          << Qt::endl;
    bool allRan = true;
    for (const Task &task : tasks) {
        out() << task.title.leftJustified(44)
              << QString::number(task.result.seconds, 'f', 3).rightJustified(10)
              << mib(task.result.peakKiB).rightJustified(14)
              << QString::number(task.result.status).rightJustified(6)
              << (task.result.ok ? "" : "  (did not run as it should)") << Qt::endl;
        allRan = allRan && task.result.ok;
    }
    out() << Qt::endl;
    return allRan;
}

// --fix --all against --check --all on the same file, and its peak against the file's size.
bool meetsFixAllTargets(const Measurement &check, const Measurement &fix, qint64 bytes,
                        const QString &which)
{
    bool met = report(QStringLiteral("--fix --all per --check --all%1").arg(which),
                      fix.seconds / check.seconds, fixAllPerCheckAll, QStringLiteral(" x"));
    const qint64 limitKiB = fixPeakFilePart * bytes / 1024 + fixPeakAllowanceKiB;
    met = report(QStringLiteral("--fix --all peak RSS%1, MiB").arg(which),
                 double(fix.peakKiB) / 1024, double(limitKiB) / 1024, QString())
            && met;
    return met;
}

// Whether every target is met, each said in a line.
bool meetsTargets(const QList<Task> &tasks, qint64 bytes, qint64 denseBytes)
{
    const Measurement &bare = tasks.at(0).result;
    const Measurement &dom = tasks.at(1).result;
    const Measurement &whole = tasks.at(2).result;
    const Measurement &json = tasks.at(3).result;
    const Measurement &check = tasks.at(5).result;
    const Measurement &fix = tasks.at(6).result;
    bool met = true;
    met = report(QStringLiteral("--format json per whole run"), json.seconds / whole.seconds,
                 jsonPerWholeRun, QStringLiteral(" x"))
            && met;
    met = report(QStringLiteral("--check per bare scan"), check.seconds / bare.seconds,
                 checkPerBareScan, QStringLiteral(" x"))
            && met;
    met = report(QStringLiteral("--fix per bare scan"), fix.seconds / bare.seconds, fixPerBareScan,
                 QStringLiteral(" x"))
            && met;
    const qint64 reference = qMax(dom.peakKiB, peakFilePart * bytes / 1024 + peakAllowanceKiB);
    met = report(QStringLiteral("--format json peak RSS, MiB"), double(json.peakKiB) / 1024,
                 peakPerReference * double(reference) / 1024, QString())
            && met;
    met = meetsFixAllTargets(tasks.at(7).result, tasks.at(8).result, bytes, QString()) && met;
    met = meetsFixAllTargets(tasks.at(9).result, tasks.at(10).result, denseBytes,
                             QStringLiteral(", a break in every value"))
            && met;
    return met;
}

// The document with a literal line feed at the start of every attribute value: the most
// findings --fix --all meets in a document of that size. Made a piece at a time, so that the
// harness stays small: a child's peak counts the harness's memory too.
bool writeDenseDocument(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // The XML declaration's values take no break.
    const QByteArray declaration = in.readLine();
    if (!declaration.startsWith("<?xml") || out.write(declaration) != declaration.size())
        return false;
    QByteArray carried; // a '=' at the end of a piece, whose quote may open the next
    QByteArray piece;
    while (!(piece = in.read(1 << 20)).isEmpty()) {
        piece.prepend(carried);
        carried.clear();
        if (piece.endsWith('=')) {
            carried = "=";
            piece.chop(1);
        }
        piece.replace("=\"", "=\"\n").replace("='", "='\n");
        if (out.write(piece) != piece.size())
            return false;
    }
    return out.write(carried) == carried.size();
}

int runChild(const QString &task, const QString &path)
{
    if (task == QLatin1String("bare-scan"))
        return bareScan(path);
    if (task == QLatin1String("bare-dom"))
        return bareDom(path);
    if (task == QLatin1String("whole-run"))
        return wholeRun(path);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Times xmllinebreaks-compare on a generated document against the program's whole "
            "run, a bare stream-reader scan and a bare QDomDocument of it."));
    parser.addHelpOption();
    const QCommandLineOption elementsOption({ QStringLiteral("n"), QStringLiteral("elements") },
                                            QStringLiteral("Matching elements (default 1000000)."),
                                            QStringLiteral("count"), QStringLiteral("1000000"));
    const QCommandLineOption repeatOption({ QStringLiteral("r"), QStringLiteral("repeat") },
                                          QStringLiteral("Runs of each; the fastest counts."),
                                          QStringLiteral("runs"), QStringLiteral("3"));
    const QCommandLineOption commandOption(
            QStringLiteral("command"), QStringLiteral("The command to measure."),
            QStringLiteral("path"), QStringLiteral(COMPARE_COMMAND_PATH));
    const QCommandLineOption otherBuildOption(
            QStringLiteral("other-build"),
            QStringLiteral("The other Qt's build of the command: also measure --port with it."),
            QStringLiteral("path"));
    QCommandLineOption childOption(QStringLiteral("child"), QString(), QStringLiteral("task"));
    childOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions(
            { elementsOption, repeatOption, commandOption, otherBuildOption, childOption });
    parser.addPositionalArgument(QStringLiteral("document"), QString());
    parser.process(application);

    if (parser.isSet(childOption))
        return runChild(parser.value(childOption), parser.positionalArguments().value(0));

    bool ok = false;
    BenchDocumentOptions options;
    options.matchingElements = parser.value(elementsOption).toInt(&ok);
    const int repetitions = parser.value(repeatOption).toInt();
    if (!ok || options.matchingElements <= 0 || repetitions <= 0)
        parser.showHelp(2);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString document = folder.filePath(QStringLiteral("document.xml"));
    if (!writeBenchDocument(document, options))
        return 1;
    const qint64 bytes = QFileInfo(document).size();
    const QString dense = folder.filePath(QStringLiteral("dense.xml"));
    if (!writeDenseDocument(document, dense))
        return 1;
    const qint64 denseBytes = QFileInfo(dense).size();

    QList<Task> tasks = tasksFor(parser.value(commandOption), document, dense);
    // The port report after the others, which the targets find by their places; it has no
    // target of its own. Its peak is the larger of its own and the other build's.
    if (parser.isSet(otherBuildOption)) {
        tasks.append({ QStringLiteral("xmllinebreaks-compare --port --format json"),
                       parser.value(commandOption),
                       { QStringLiteral("--port"), QStringLiteral("--other-build"),
                         parser.value(otherBuildOption), QStringLiteral("--format"),
                         QStringLiteral("json"), document },
                       { 0, 1 },
                       {} });
    }
    runRounds(tasks, repetitions, folder.filePath(QStringLiteral("output")));
    const bool allRan = printMeasurements(tasks, options.matchingElements, bytes, repetitions);
    out() << "A break in every value: " << denseBytes << " bytes (" << mib(denseBytes / 1024)
          << " MiB)" << Qt::endl
          << Qt::endl;
    const bool met = meetsTargets(tasks, bytes, denseBytes);
    return allRan && met ? 0 : 1;
}
