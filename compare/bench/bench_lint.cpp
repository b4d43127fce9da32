#include "barescan.h"
#include "benchdocument.h"
#include "cli/documentfiles.h"
#include "commandmeasurement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

using namespace XmlLineBreaks;

// bench_lint: times `xmllinebreaks-compare --check` as a linter runs, each run in a process of
// its own: over 2,000 small generated files and over the W3C suite against `xmllint --noout`
// on the same files in one invocation, with one job and with all cores; and on a large
// generated document, and one with a literal break in every value, against a bare
// stream-reader scan, with its peak memory. Exits with 1 when a target is missed.

namespace {

constexpr double oneJobPerXmllint = 1.0;
constexpr double allCoresPerXmllint = 0.3;
constexpr int coresForAllCoresTarget = 8;
constexpr double checkPerBareScan = 1.3;
constexpr double peakPerFile = 1.2;
constexpr qint64 peakAllowanceKiB = 64 * 1024;
constexpr double legacyPerUtf8 = 1.2;
constexpr int smallFileCount = 2000;
constexpr int smallFileElements = 20;

// The same files a folder on the command line stands for, as a list for xmllint.
QStringList documentsOf(const QString &folder)
{
    QStringList paths;
    for (const DocumentFile &file : listDocumentFiles({ folder }, DocumentFileFilter()))
        paths.append(file.path);
    return paths;
}

bool writeSmallFiles(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < smallFileCount; ++i) {
        BenchDocumentOptions options;
        options.matchingElements = smallFileElements;
        options.seed = quint32(i + 1);
        if (!writeBenchDocument(
                    QStringLiteral("%1/doc%2.xml").arg(folder).arg(i, 4, 10, QLatin1Char('0')),
                    options))
            return false;
    }
    return true;
}

// The tasks over one set of files: xmllint, the check with one job, with all cores.
void addFileSetTasks(QList<Task> &tasks, const QString &name, const QString &command,
                     const QString &folder)
{
    const QStringList documents = documentsOf(folder);
    tasks.append({ QStringLiteral("xmllint --noout, %1 (%2 files)").arg(name).arg(documents.size()),
                   QStringLiteral("xmllint"),
                   QStringList { QStringLiteral("--noout") } + documents,
                   { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
                   {} });
    tasks.append({ QStringLiteral("--check --jobs 1, %1").arg(name),
                   command,
                   { QStringLiteral("--check"), QStringLiteral("--jobs=1"), folder },
                   { 0, 1, 2 },
                   {} });
    tasks.append({ QStringLiteral("--check, all %1 cores, %2")
                           .arg(QThread::idealThreadCount())
                           .arg(name),
                   command,
                   { QStringLiteral("--check"), folder },
                   { 0, 1, 2 },
                   {} });
}

void addDocumentTasks(QList<Task> &tasks, const QString &name, const QString &command,
                      const QString &document)
{
    const QString self = QCoreApplication::applicationFilePath();
    tasks.append({ QStringLiteral("bare QXmlStreamReader scan, %1").arg(name),
                   self,
                   { QStringLiteral("--child"), document },
                   { 0 },
                   {} });
    tasks.append({ QStringLiteral("--check, %1").arg(name),
                   command,
                   { QStringLiteral("--check"), document },
                   { 0, 1 },
                   {} });
}

// The same small document (about 1,330 bytes, accented letters in its values) declared in a
// single-byte legacy encoding and declared UTF-8, each in that encoding.
bool writeLegacyPair(const QString &legacy, const QString &utf8)
{
    QString body = QStringLiteral("<root>\n");
    for (int i = 0; i < 19; ++i) {
        body += QStringLiteral("  <VALID_ELEMENT TEXT=\"caf\u00e9 line %1\nsecond line\" "
                               "other=\"na\u00efve\"/>\n")
                        .arg(i, 2, 10, QLatin1Char('0'));
    }
    body += QStringLiteral("</root>\n");
    const auto write = [&body](const QString &path, const char *name, const QByteArray &bytes) {
        QFile file(path);
        const QByteArray head = QByteArray("<?xml version=\"1.0\" encoding=\"") + name + "\"?>\n";
        return file.open(QIODevice::WriteOnly)
                && file.write(head + bytes) == head.size() + bytes.size();
    };
    return write(legacy, "Windows-1252", body.toLatin1()) && write(utf8, "UTF-8", body.toUtf8());
}

void addLegacyTasks(QList<Task> &tasks, const QString &command, const QString &legacy,
                    const QString &utf8)
{
    tasks.append({ QStringLiteral("--check, %1 bytes declared Windows-1252")
                           .arg(QFileInfo(legacy).size()),
                   command,
                   { QStringLiteral("--check"), legacy },
                   { 1 },
                   {} });
    tasks.append({ QStringLiteral("--check, the same declared UTF-8"),
                   command,
                   { QStringLiteral("--check"), utf8 },
                   { 1 },
                   {} });
}

void printMeasurements(const QList<Task> &tasks, int repetitions)
{
    out() << "Fastest of " << repetitions << " runs, peak of all" << Qt::endl
          << Qt::endl
          << QStringLiteral("Measurement").leftJustified(52) << "   Seconds  Peak RSS MiB  Exit"
          << Qt::endl;
    for (const Task &task : tasks) {
        out() << task.title.leftJustified(52)
              << QString::number(task.result.seconds, 'f', 3).rightJustified(10)
              << mib(task.result.peakKiB).rightJustified(14)
              << QString::number(task.result.status).rightJustified(6)
              << (task.result.ok ? "" : "  (did not run as it should)") << Qt::endl;
    }
    out() << Qt::endl;
}

bool fileSetTargets(const QList<Task> &tasks, int first, const QString &name)
{
    const double xmllint = tasks.at(first).result.seconds;
    bool met = report(QStringLiteral("%1, one job per xmllint").arg(name),
                      tasks.at(first + 1).result.seconds / xmllint, oneJobPerXmllint,
                      QStringLiteral(" x"));
    const double allCores = tasks.at(first + 2).result.seconds / xmllint;
    if (QThread::idealThreadCount() >= coresForAllCoresTarget) {
        met = report(QStringLiteral("%1, all cores per xmllint").arg(name), allCores,
                     allCoresPerXmllint, QStringLiteral(" x"))
                && met;
    } else {
        out() << name << ", all cores per xmllint: " << QString::number(allCores, 'f', 2)
              << " x (no target below " << coresForAllCoresTarget << " cores)" << Qt::endl;
    }
    return met;
}

bool documentTargets(const QList<Task> &tasks, int first, const QString &name, qint64 bytes,
                     bool timed)
{
    const Measurement &check = tasks.at(first + 1).result;
    bool met = true;
    const double ratio = check.seconds / tasks.at(first).result.seconds;
    if (timed) {
        met = report(QStringLiteral("--check per bare scan, %1").arg(name), ratio, checkPerBareScan,
                     QStringLiteral(" x"));
    } else {
        out() << "--check per bare scan, " << name << ": " << QString::number(ratio, 'f', 2) << " x"
              << Qt::endl;
    }
    const double limit = (peakPerFile * double(bytes) / 1024 + peakAllowanceKiB) / 1024;
    met = report(QStringLiteral("--check peak RSS, %1, MiB").arg(name),
                 double(check.peakKiB) / 1024, limit, QString())
            && met;
    return met;
}

bool legacyTargets(const QList<Task> &tasks, int first)
{
    return report(QStringLiteral("--check, Windows-1252 per UTF-8"),
                  tasks.at(first).result.seconds / tasks.at(first + 1).result.seconds,
                  legacyPerUtf8, QStringLiteral(" x"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Times xmllinebreaks-compare --check over many small files and the W3C suite "
            "against xmllint --noout, and on large documents against a bare scan."));
    parser.addHelpOption();
    const QCommandLineOption elementsOption({ QStringLiteral("n"), QStringLiteral("elements") },
                                            QStringLiteral("Matching elements of the large "
                                                           "documents (default 1000000)."),
                                            QStringLiteral("count"), QStringLiteral("1000000"));
    const QCommandLineOption repeatOption({ QStringLiteral("r"), QStringLiteral("repeat") },
                                          QStringLiteral("Runs of each; the fastest counts."),
                                          QStringLiteral("runs"), QStringLiteral("5"));
    const QCommandLineOption suiteOption(QStringLiteral("suite"),
                                         QStringLiteral("The W3C XML conformance suite's folder."),
                                         QStringLiteral("path"), QStringLiteral(XMLCONF_DIR));
    const QCommandLineOption commandOption(
            QStringLiteral("command"), QStringLiteral("The command to measure."),
            QStringLiteral("path"), QStringLiteral(COMPARE_COMMAND_PATH));
    QCommandLineOption childOption(QStringLiteral("child"));
    childOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ elementsOption, repeatOption, suiteOption, commandOption, childOption });
    parser.addPositionalArgument(QStringLiteral("document"), QString());
    parser.process(application);

    if (parser.isSet(childOption))
        return countMatchingElements(parser.positionalArguments().value(0)) >= 0 ? 0 : 1;

    bool ok = false;
    const int elements = parser.value(elementsOption).toInt(&ok);
    const int repetitions = parser.value(repeatOption).toInt();
    if (!ok || elements <= 0 || repetitions <= 0)
        parser.showHelp(2);
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QTextStream(stderr) << "bench_lint: xmllint is missing (Debian: libxml2-utils)" << Qt::endl;
        return 1;
    }
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small"));
    const QString large = folder.filePath(QStringLiteral("large.xml"));
    const QString dense = folder.filePath(QStringLiteral("dense.xml"));
    const QString legacy = folder.filePath(QStringLiteral("legacy.xml"));
    const QString utf8 = folder.filePath(QStringLiteral("utf8.xml"));
    BenchDocumentOptions largeOptions;
    largeOptions.matchingElements = elements;
    BenchDocumentOptions denseOptions = largeOptions;
    denseOptions.multiLineShare = 1.0;
    if (!folder.isValid() || !writeSmallFiles(small) || !writeBenchDocument(large, largeOptions)
        || !writeBenchDocument(dense, denseOptions) || !writeLegacyPair(legacy, utf8))
        return 1;

    const QString command = parser.value(commandOption);
    const QString suite = parser.value(suiteOption);
    const bool withSuite = QFileInfo(suite).isDir();
    QList<Task> tasks;
    addFileSetTasks(tasks, QStringLiteral("small files"), command, small);
    if (withSuite)
        addFileSetTasks(tasks, QStringLiteral("W3C suite"), command, suite);
    const int documentsAt = tasks.size();
    addDocumentTasks(tasks, QStringLiteral("%1 elements").arg(elements), command, large);
    addDocumentTasks(tasks, QStringLiteral("a break in every value"), command, dense);
    const int legacyAt = tasks.size();
    addLegacyTasks(tasks, command, legacy, utf8);
    runRounds(tasks, repetitions, folder.filePath(QStringLiteral("output")),
              ChildErrors::Discarded);
    printMeasurements(tasks, repetitions);

    bool met = true;
    for (const Task &task : qAsConst(tasks))
        met = met && task.result.ok;
    met = fileSetTargets(tasks, 0, QStringLiteral("small files")) && met;
    if (withSuite)
        met = fileSetTargets(tasks, 3, QStringLiteral("W3C suite")) && met;
    else
        out() << "no W3C suite at " << suite << " (give --suite)" << Qt::endl;
    met = documentTargets(tasks, documentsAt, QStringLiteral("%1 elements").arg(elements),
                          QFileInfo(large).size(), true)
            && met;
    met = documentTargets(tasks, documentsAt + 2, QStringLiteral("a break in every value"),
                          QFileInfo(dense).size(), false)
            && met;
    met = legacyTargets(tasks, legacyAt) && met;
    return met ? 0 : 1;
}
