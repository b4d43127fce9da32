/*
 * main() writes its input files into a temporary folder, appends the runs to one list of tasks,
 * lets runRounds() fill in their results, and then divides those results by one another. Results
 * are found again purely by position, so the functions that append tasks and the ones ending in
 * Targets share a layout: eight tasks for a set of files, two for a document, three for a fix, two
 * for the legacy pair and two for git. Some ratios go through report() and decide the exit status,
 * others are only printed. Started again with --child, the same executable scans one document and
 * exits, which gives the bare scan its own process.
 */
#include "barescan.h"
#include "benchdocument.h"
#include "cli/documentfiles.h"
#include "commandmeasurement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

using namespace XmlLineBreaks;

// bench_lint: times `xmllinebreaks-compare --check` as a linter runs, each run in a process of
// its own: over 2,000 small generated files and over the W3C suite against `xmllint --noout`
// on the same files in one invocation, with one job and with all cores, beside the floor that
// Qt's reader sets on them (bench_barefiles: a bare reading of each file); and on a large
// generated document, and one with a literal break in every value, against a bare
// stream-reader scan, with its peak memory. Exits with 1 when a target is missed.

namespace {

// The PerXmllint, PerBareScan, PerCheck and similar values are limits for a quotient of two
// measured times, handed to report() beside the quotient.
constexpr double oneJobPerXmllint = 1.0;
// Only quoted in the output next to the measured ratio; it has no effect on the exit status.
constexpr double allCoresPerXmllint = 0.3;
constexpr double allCoresPerParallelXmllint = 0.8;
constexpr double noSearchPerXmllint = 1.0;
// With fewer cores than this, the ratio to the parallel xmllint is printed but not held to
// allCoresPerParallelXmllint.
constexpr int coresForAllCoresTarget = 8;
constexpr double checkPerBareScan = 1.3;
constexpr double peakPerFile = 1.2;
// Added to the share of the file's size in each peak limit, so that a document of a few kilobytes
// is not held to a peak of a few kilobytes.
constexpr qint64 peakAllowanceKiB = 64 * 1024;
constexpr double legacyPerUtf8 = 1.2;
constexpr double gitIgnoresPerNoIgnore = 2.0;
// Together 100 x 100 = 10,000 documents, the number main() puts in the task's title.
constexpr int repositoryFolders = 100;
constexpr int repositoryFolderFiles = 100;
constexpr double fixPerCheck = 1.3;
constexpr double fixPeakPerFile = 2.0;
constexpr int dtdDeclarations = 20000;
constexpr int dtdBrokenNames = 2000;
// Decimal megabytes: the titles divide by 1,000,000 and so say 100 MB.
constexpr qint64 longValueBytes = 100 * 1000 * 1000;
constexpr int fewAttributes = 12500;
// Twice fewAttributes, so that work linear in the number of attributes shows as a ratio of about 2
// in main()'s last lines.
constexpr int manyAttributes = 25000;
constexpr int smallFileCount = 2000;
constexpr int smallFileElements = 20;

// Replaces whatever the file held; a write that takes fewer bytes than given counts as a failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same files a folder on the command line stands for, as a list for xmllint.
QStringList documentsOf(const QString &folder)
{
    QStringList paths;
    for (const DocumentFile &file : listDocumentFiles({ folder }, DocumentFileFilter()))
        paths.append(file.path);
    return paths;
}

// Writes doc0000.xml to doc1999.xml. An existing folder is no error, as mkpath() succeeds on it.
bool writeSmallFiles(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < smallFileCount; ++i) {
        BenchDocumentOptions options;
        options.matchingElements = smallFileElements;
        // The seed follows from the index alone, 1 to 2000, so each file has a seed of its own and
        // gets the same one again in the next run of the harness.
        options.seed = quint32(i + 1);
        if (!writeBenchDocument(
                    QStringLiteral("%1/doc%2.xml").arg(folder).arg(i, 4, 10, QLatin1Char('0')),
                    options))
            return false;
    }
    return true;
}

// A git work tree of repositoryFolders folders of small documents, each folder with a
// .gitignore that leaves out one of them: a walk asks git of every file.
bool writeRepository(const QString &folder)
{
    for (int i = 0; i < repositoryFolders; ++i) {
        const QString sub = QStringLiteral("%1/src/p%2").arg(folder).arg(i);
        if (!QDir().mkpath(sub))
            return false;
        // The name must be one that the loop below writes: two digits, doc00.xml to doc99.xml. If
        // the padding there changes, this pattern no longer leaves anything out.
        QFile ignore(sub + QStringLiteral("/.gitignore"));
        if (!ignore.open(QIODevice::WriteOnly) || ignore.write("doc00.xml\n") < 0)
            return false;
        for (int j = 0; j < repositoryFolderFiles; ++j) {
            QFile file(QStringLiteral("%1/doc%2.xml").arg(sub).arg(j, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write("<r a=\"x\"/>\n") < 0)
                return false;
        }
    }
    // The folder becomes a work tree only after it is filled. Nothing is added or committed, so
    // git sees the documents as untracked files.
    QProcess git;
    git.start(QStringLiteral("git"), { QStringLiteral("init"), QStringLiteral("-q"), folder });
    // False also when git cannot be started or takes more than 60 seconds. main() then goes on
    // without the two git tasks instead of stopping.
    return git.waitForFinished(60000) && git.exitStatus() == QProcess::NormalExit
            && git.exitCode() == 0;
}

// The list of documents as xargs -0 reads it, into path.
bool writeArgumentList(const QString &path, const QStringList &documents)
{
    // Each path is ended by a NUL byte, which no path can contain, so spaces, quotes and line
    // feeds in names need no escaping. The same list goes to bench_barefiles with --list.
    QByteArray bytes;
    for (const QString &document : documents)
        bytes += QFile::encodeName(document) + '\0';
    return writeBytes(path, bytes);
}

// The tasks over one set of files, fileSetTasks of them: xmllint in one process and as one
// process per core (xargs -P, the files shared out evenly), the check with one job, with one
// job and no element searched, with all cores; and the floor Qt's reader sets, a bare reading
// of the same files (bench_barefiles) on one thread, on all cores as threads and as processes.
constexpr int fileSetTasks = 8;

// Appends exactly fileSetTasks tasks, in the order that fileSetTargets() reads as offsets: 0
// xmllint, 1 xmllint in parallel, 2 one job, 3 no element searched, 4 all cores, 5 to 7 the floor
// on one thread, on threads and as processes. A task added or moved here must be followed there
// and in fileSetTasks. On false, nothing has been appended.
bool addFileSetTasks(QList<Task> &tasks, const QString &name, const QString &command,
                     const QString &folder, const QString &listPath)
{
    const QStringList documents = documentsOf(folder);
    if (!writeArgumentList(listPath, documents))
        return false;
    // At least 1, as the next line divides by it.
    const int cores = qMax(1, QThread::idealThreadCount());
    // Rounded up so that xargs starts no more than cores processes: 2,000 files on 12 cores give
    // (2000 + 11) / 12 = 167, eleven processes with 167 files and a last one with 163. Rounded
    // down, 166 each would leave 8 files for a thirteenth process.
    const int perProcess = (int(documents.size()) + cores - 1) / cores;
    // The list after the arguments holds the exit statuses that count as a proper run. xmllint
    // exits with something other than 0 when a document is not well-formed, which the suite has on
    // purpose, so 0 to 9 all pass.
    tasks.append({ QStringLiteral("xmllint --noout, %1 (%2 files)").arg(name).arg(documents.size()),
                   QStringLiteral("xmllint"),
                   QStringList { QStringLiteral("--noout") } + documents,
                   { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
                   {} });
    // xargs exits with 123 where an xmllint did not with 0: the suite's documents that are
    // not well-formed.
    tasks.append({ QStringLiteral("xmllint --noout, %1 processes (xargs -P)").arg(cores),
                   QStringLiteral("xargs"),
                   { QStringLiteral("-0"), QStringLiteral("-a"), listPath, QStringLiteral("-P"),
                     QString::number(cores), QStringLiteral("-n"), QString::number(perProcess),
                     QStringLiteral("xmllint"), QStringLiteral("--noout") },
                   { 0, 123 },
                   {} });
    // The check gets the folder and walks it itself, so its time includes finding the files, which
    // xmllint is spared by its list. Status 2 is accepted over sets of files, while the runs on a
    // single generated document allow only 0 and 1.
    tasks.append({ QStringLiteral("--check --jobs 1, %1").arg(name),
                   command,
                   { QStringLiteral("--check"), QStringLiteral("--jobs=1"), folder },
                   { 0, 1, 2 },
                   {} });
    // Differs from the task before it only in --element=NONE, so the distance between the two is
    // what the search for elements costs.
    tasks.append({ QStringLiteral("--check --jobs 1 --element NONE, %1").arg(name),
                   command,
                   { QStringLiteral("--check"), QStringLiteral("--jobs=1"),
                     QStringLiteral("--element=NONE"), folder },
                   { 0, 1, 2 },
                   {} });
    tasks.append({ QStringLiteral("--check, all %1 cores, %2").arg(cores).arg(name),
                   command,
                   { QStringLiteral("--check"), folder },
                   { 0, 1, 2 },
                   {} });
    // The floor reads the list xmllint is given, the check's own choice of files, opened by
    // their paths as xmllint opens them: no walk of its own, so nothing but the reading counts.
    const QString floor = QStringLiteral(BAREFILES_PATH);
    // Shared by the three floor tasks, which differ only in what they add: --jobs=1, nothing for
    // all cores as threads, or --processes.
    const QStringList floorArguments { QStringLiteral("--list"), listPath };
    tasks.append({ QStringLiteral("bare QXmlStreamReader reading, one thread, %1").arg(name),
                   floor,
                   floorArguments + QStringList { QStringLiteral("--jobs=1") },
                   { 0 },
                   {} });
    tasks.append({ QStringLiteral("bare QXmlStreamReader reading, all %1 cores, %2")
                           .arg(cores)
                           .arg(name),
                   floor,
                   floorArguments,
                   { 0 },
                   {} });
    tasks.append({ QStringLiteral("bare QXmlStreamReader reading, %1 processes, %2")
                           .arg(cores)
                           .arg(name),
                   floor,
                   floorArguments + QStringList { QStringLiteral("--processes") },
                   { 0 },
                   {} });
    return true;
}

// Appends two tasks, the bare scan at offset 0 and the check at offset 1, as documentTargets() and
// fixTargets() expect. The check has to stay last, because addFixTasks() rewrites the arguments of
// the last task.
void addDocumentTasks(QList<Task> &tasks, const QString &name, const QString &command,
                      const QString &document)
{
    // The scan is this executable with --child; main() then returns before it generates any
    // document.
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
    // Each of the 19 elements has a literal line feed in TEXT, so a check of either file has
    // something to find.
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
    // toLatin1() serves for Windows-1252 here because the two accented letters have the same
    // single byte in both. In UTF-8 they take two bytes each: 19 x 2 = 38 bytes more in the body,
    // less 7 for the shorter encoding name, so that file is 31 bytes longer and the two times
    // compare nearly equal sizes.
    return write(legacy, "Windows-1252", body.toLatin1()) && write(utf8, "UTF-8", body.toUtf8());
}

// The legacy file comes first and the UTF-8 one second, as legacyTargets() divides them. Only
// status 1 is accepted: both files have breaks in their values, so a check that ends with 0 has
// not read them as it should.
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

// dtdBrokenNames elements of distinct names, each with a line feed in an attribute of its own
// name; with the DTD, after dtdDeclarations entity declarations that none of them uses.
QByteArray dtdDocument(bool withDtd)
{
    QByteArray bytes("<?xml version=\"1.0\"?>\n");
    // All that differs between the two documents is this block. The elements after it are the
    // same, so main() can put the ratio of their times down to the declarations.
    if (withDtd) {
        bytes += "<!DOCTYPE r [\n";
        for (int i = 0; i < dtdDeclarations; ++i)
            bytes += "<!ENTITY e" + QByteArray::number(i) + " \"the text of entity "
                    + QByteArray::number(i) + "\">\n";
        bytes += "]>\n";
    }
    bytes += "<r>\n";
    for (int i = 0; i < dtdBrokenNames; ++i) {
        // The number goes into both names: element 7 is e7 with the attribute a7, its value split
        // between "one" and "two". No name occurs twice, so nothing kept by name can be reused
        // from one element to the next.
        const QByteArray n = QByteArray::number(i);
        bytes += "<e" + n + " a" + n + "=\"one\ntwo\"/>\n";
    }
    return bytes + "</r>\n";
}

// One value of about bytes bytes, a line feed in every 80, written a line at a time: the
// harness's own peak would count in every child's (a spawned child starts in its memory).
bool writeLongValueDocument(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("<r><VALID_ELEMENT TEXT=\"") < 0)
        return false;
    // 79 characters and the line feed make 80 bytes.
    const QByteArray line = QByteArray(79, 'x') + '\n';
    // Counts the value's bytes alone, without the tags around it, and stops before a line would go
    // past the limit. 100,000,000 bytes come out as exactly 1,250,000 lines; a limit that is no
    // multiple of 80 is rounded down.
    for (qint64 written = 0; written + line.size() <= bytes; written += line.size()) {
        if (file.write(line) != line.size())
            return false;
    }
    return file.write("\"/></r>\n") > 0;
}

// One element of count attributes, each with a line feed.
QByteArray attributesDocument(int count)
{
    QByteArray bytes("<r><VALID_ELEMENT");
    // The number keeps the names apart, since an element with the same attribute twice is not
    // well-formed XML.
    for (int i = 0; i < count; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"x\ny\"";
    return bytes + "/></r>\n";
}

// A bare scan, --check and --fix of one document, with the options given to both.
void addFixTasks(QList<Task> &tasks, const QString &name, const QString &command,
                 const QString &document, const QStringList &options)
{
    // Puts the bare scan at offset 0 and the check at offset 1; the fix appended below becomes
    // offset 2.
    addDocumentTasks(tasks, name, command, document);
    // The last task is the check just appended. Its arguments are replaced so that it runs with
    // the same options as the fix; otherwise the ratio of the two would compare different
    // searches.
    tasks.last().arguments =
            QStringList { QStringLiteral("--check") } + options + QStringList { document };
    tasks.append({ QStringLiteral("--fix, %1").arg(name),
                   command,
                   QStringList { QStringLiteral("--fix") } + options + QStringList { document },
                   { 0, 1 },
                   {} });
}

// The fix of the document at first against its check, and its peak against the file.
bool fixTargets(const QList<Task> &tasks, int first, const QString &name, qint64 bytes)
{
    // first is the place of the bare scan in a group of three made by addFixTasks().
    const Measurement &check = tasks.at(first + 1).result;
    const Measurement &fix = tasks.at(first + 2).result;
    // Printed for information only; in these documents the check has no limit against the bare
    // scan.
    out() << "--check per bare scan, " << name << ": "
          << QString::number(check.seconds / tasks.at(first).result.seconds, 'f', 2) << " x"
          << Qt::endl;
    bool met = report(QStringLiteral("--fix per --check, %1").arg(name),
                      fix.seconds / check.seconds, fixPerCheck, QStringLiteral(" x"));
    // The inner sum is in KiB and the last division makes it MiB. The document with one long value
    // has 100,000,032 bytes: 2 x 100,000,032 / 1024 + 65,536 is about 260,849 KiB, or 254.7 MiB.
    const double limit = (fixPeakPerFile * double(bytes) / 1024 + peakAllowanceKiB) / 1024;
    // report() stands before && met so that it runs, and prints its line, even when an earlier
    // target was missed. The other chains of targets keep the same order.
    met = report(QStringLiteral("--fix peak RSS, %1, MiB").arg(name), double(fix.peakKiB) / 1024,
                 limit, QString())
            && met;
    return met;
}

// Only prints. A run that went wrong is marked in its row, but it is main() that turns it into a
// failure.
void printMeasurements(const QList<Task> &tasks, int repetitions)
{
    out() << "Fastest of " << repetitions << " runs, peak of all" << Qt::endl
          << Qt::endl
          << QStringLiteral("Measurement").leftJustified(58) << "   Seconds  Peak RSS MiB  Exit"
          << Qt::endl;
    for (const Task &task : tasks) {
        // leftJustified() pads but does not cut, so a title longer than 58 characters stays whole
        // and pushes its row to the right.
        out() << task.title.leftJustified(58)
              << QString::number(task.result.seconds, 'f', 3).rightJustified(10)
              << mib(task.result.peakKiB).rightJustified(14)
              << QString::number(task.result.status).rightJustified(6)
              << (task.result.ok ? "" : "  (did not run as it should)") << Qt::endl;
    }
    out() << Qt::endl;
}

// Reads the eight results from first on at the offsets addFileSetTasks() gives them. Three ratios
// can fail the run: one job, one job with no element searched, and all cores against the parallel
// xmllint. The floor lines only help to tell how much of the check's time is the reader's.
bool fileSetTargets(const QList<Task> &tasks, int first, const QString &name)
{
    const double xmllint = tasks.at(first).result.seconds;
    const double parallelXmllint = tasks.at(first + 1).result.seconds;
    bool met = report(QStringLiteral("%1, one job per xmllint").arg(name),
                      tasks.at(first + 2).result.seconds / xmllint, oneJobPerXmllint,
                      QStringLiteral(" x"));
    met = report(QStringLiteral("%1, one job, no element searched, per xmllint").arg(name),
                 tasks.at(first + 3).result.seconds / xmllint, noSearchPerXmllint,
                 QStringLiteral(" x"))
            && met;
    const double floorOneThread = tasks.at(first + 5).result.seconds;
    out() << name << ", floor per xmllint, one thread: "
          << QString::number(floorOneThread / xmllint, 'f', 2) << " x (the check "
          << QString::number(tasks.at(first + 2).result.seconds / floorOneThread, 'f', 2)
          << " x the floor, with no element searched "
          << QString::number(tasks.at(first + 3).result.seconds / floorOneThread, 'f', 2) << " x)"
          << Qt::endl;
    // Set against the single xmllint process for information, then against xmllint on as many
    // processes as there are cores, which is the comparison that counts.
    const double allCores = tasks.at(first + 4).result.seconds;
    out() << name << ", all cores per xmllint in one process: "
          << QString::number(allCores / xmllint, 'f', 2) << " x (once held to "
          << QString::number(allCoresPerXmllint, 'f', 2) << " x)" << Qt::endl;
    // Asks for the cores again, as addFileSetTasks() did when it chose the number of xmllint
    // processes.
    if (QThread::idealThreadCount() >= coresForAllCoresTarget) {
        met = report(QStringLiteral("%1, all cores per xmllint on all cores").arg(name),
                     allCores / parallelXmllint, allCoresPerParallelXmllint, QStringLiteral(" x"))
                && met;
    } else {
        out() << name << ", all cores per xmllint on all cores: "
              << QString::number(allCores / parallelXmllint, 'f', 2) << " x (no target below "
              << coresForAllCoresTarget << " cores)" << Qt::endl;
    }
    const double floorAllCores = tasks.at(first + 6).result.seconds;
    out() << name << ", floor per xmllint on all cores: "
          << QString::number(floorAllCores / parallelXmllint, 'f', 2) << " x as threads, "
          << QString::number(tasks.at(first + 7).result.seconds / parallelXmllint, 'f', 2)
          << " x as processes (the check " << QString::number(allCores / floorAllCores, 'f', 2)
          << " x the floor on threads)" << Qt::endl;
    return met;
}

// Holds the check's peak to a limit in any case, but its time only when timed is true; otherwise
// the ratio is printed without a verdict.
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
    // KiB inside, MiB after the last division: a file of 100 MiB may take 1.2 x 102,400 + 65,536 =
    // 188,416 KiB, which is 184 MiB.
    const double limit = (peakPerFile * double(bytes) / 1024 + peakAllowanceKiB) / 1024;
    met = report(QStringLiteral("--check peak RSS, %1, MiB").arg(name),
                 double(check.peakKiB) / 1024, limit, QString())
            && met;
    return met;
}

// The run that heeds the ignore files is at first, the one with --no-ignore right after it.
bool gitIgnoresTargets(const QList<Task> &tasks, int first)
{
    return report(QStringLiteral("--check of a git work tree, per --no-ignore"),
                  tasks.at(first).result.seconds / tasks.at(first + 1).result.seconds,
                  gitIgnoresPerNoIgnore, QStringLiteral(" x"));
}

// The limit is on the legacy file's time divided by that of its UTF-8 twin.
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
    const QCommandLineOption manyFilesOption(
            QStringLiteral("many-files"),
            QStringLiteral("Only the runs over many files: the small files and the W3C suite."));
    // A plain switch without a value: the document to scan comes as the positional argument.
    QCommandLineOption childOption(QStringLiteral("child"));
    childOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ elementsOption, repeatOption, suiteOption, commandOption, manyFilesOption,
                        childOption });
    parser.addPositionalArgument(QStringLiteral("document"), QString());
    parser.process(application);

    // Has to come before the checks and the generating below, or each child would start a
    // benchmark of its own. Zero matching elements is a success here, since some of the documents
    // are not made of matching elements; only a negative count fails.
    if (parser.isSet(childOption))
        return countMatchingElements(parser.positionalArguments().value(0)) >= 0 ? 0 : 1;

    bool ok = false;
    const int elements = parser.value(elementsOption).toInt(&ok);
    const int repetitions = parser.value(repeatOption).toInt();
    // toInt() gives 0 for text that is no number, so a bad --repeat is caught by the test against
    // 0 without a flag of its own. showHelp() ends the process with status 2.
    if (!ok || elements <= 0 || repetitions <= 0)
        parser.showHelp(2);
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QTextStream(stderr) << "bench_lint: xmllint is missing (Debian: libxml2-utils)" << Qt::endl;
        return 1;
    }
    const bool everything = !parser.isSet(manyFilesOption);
    // Removes the folder with all it holds when main() returns, so it must live until the last
    // file size has been read.
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small"));
    const QString large = folder.filePath(QStringLiteral("large.xml"));
    const QString dense = folder.filePath(QStringLiteral("dense.xml"));
    const QString legacy = folder.filePath(QStringLiteral("legacy.xml"));
    const QString utf8 = folder.filePath(QStringLiteral("utf8.xml"));
    BenchDocumentOptions largeOptions;
    largeOptions.matchingElements = elements;
    // A copy, so that the dense document has as many matching elements as the large one and
    // differs only in the share of values with a break.
    BenchDocumentOptions denseOptions = largeOptions;
    denseOptions.multiLineShare = 1.0;
    // The folder's validity is tested first, before anything is written into it.
    if (!folder.isValid() || !writeSmallFiles(small))
        return 1;
    // With --many-files none of the documents from here on are written; their tasks are still
    // appended below and then erased before anything runs.
    if (everything
        && (!writeBenchDocument(large, largeOptions) || !writeBenchDocument(dense, denseOptions)
            || !writeLegacyPair(legacy, utf8)))
        return 1;

    const QString withDtd = folder.filePath(QStringLiteral("dtd.xml"));
    const QString withoutDtd = folder.filePath(QStringLiteral("nodtd.xml"));
    const QString longValue = folder.filePath(QStringLiteral("longvalue.xml"));
    const QString fewAttributesPath = folder.filePath(QStringLiteral("fewattributes.xml"));
    const QString manyAttributesPath = folder.filePath(QStringLiteral("manyattributes.xml"));
    if (everything
        && (!writeBytes(withDtd, dtdDocument(true)) || !writeBytes(withoutDtd, dtdDocument(false))
            || !writeLongValueDocument(longValue, longValueBytes)
            || !writeBytes(fewAttributesPath, attributesDocument(fewAttributes))
            || !writeBytes(manyAttributesPath, attributesDocument(manyAttributes))))
        return 1;

    const QString command = parser.value(commandOption);
    const QString suite = parser.value(suiteOption);
    // A missing suite is no failure: its tasks and targets are left out and a line says so.
    const bool withSuite = QFileInfo(suite).isDir();
    QList<Task> tasks;
    // The small files must come first and the suite second, because their targets are looked up at
    // 0 and at fileSetTasks.
    if (!addFileSetTasks(tasks, QStringLiteral("small files"), command, small,
                         folder.filePath(QStringLiteral("small.list")))
        || (withSuite
            && !addFileSetTasks(tasks, QStringLiteral("W3C suite"), command, suite,
                                folder.filePath(QStringLiteral("suite.list")))))
        return 1;
    // The places are noted as the list grows. With the suite the sets of files end at 16, the
    // fixes start at 20, the legacy pair at 35 and the git tasks at 37; without it each is 8
    // lower.
    const int fileSetsEnd = tasks.size();
    const int documentsAt = tasks.size();
    addDocumentTasks(tasks, QStringLiteral("%1 elements").arg(elements), command, large);
    addDocumentTasks(tasks, QStringLiteral("a break in every value"), command, dense);
    const int fixesAt = tasks.size();
    const QStringList all { QStringLiteral("--all") };
    // Five groups of three tasks. Their order must be that of fixNames and fixPaths further down.
    addFixTasks(tasks, QStringLiteral("%1 declarations").arg(dtdDeclarations), command, withDtd,
                all);
    addFixTasks(tasks, QStringLiteral("the same without the DTD"), command, withoutDtd, all);
    addFixTasks(tasks, QStringLiteral("one value of %1 MB").arg(longValueBytes / 1000000), command,
                longValue, {});
    addFixTasks(tasks, QStringLiteral("%1 attributes").arg(fewAttributes), command,
                fewAttributesPath, all);
    addFixTasks(tasks, QStringLiteral("%1 attributes").arg(manyAttributes), command,
                manyAttributesPath, all);
    const int legacyAt = tasks.size();
    addLegacyTasks(tasks, command, legacy, utf8);
    const QString repository = folder.filePath(QStringLiteral("repository"));
    // The order of the tests matters: the 10,000 files are written only when they will be used and
    // git is there to make the work tree.
    const bool withGit = everything
            && !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()
            && writeRepository(repository);
    const int gitAt = tasks.size();
    if (withGit) {
        const int files = repositoryFolders * repositoryFolderFiles;
        // Only status 0 is accepted, as no document in the work tree has a break in it.
        tasks.append({ QStringLiteral("--check, a git work tree of %1 files").arg(files),
                       command,
                       { QStringLiteral("--check"), repository },
                       { 0 },
                       {} });
        tasks.append({ QStringLiteral("--check --no-ignore, the same"),
                       command,
                       { QStringLiteral("--check"), QStringLiteral("--no-ignore"), repository },
                       { 0 },
                       {} });
    }
    // Keeps the tasks over sets of files alone, so the places noted after fileSetsEnd must not be
    // used any more; the early return below sees to that.
    if (!everything)
        tasks.erase(tasks.begin() + fileSetsEnd, tasks.end());
    // Fills in the results inside the list, so it must follow the last change to the list and come
    // before anything that reads a result.
    runRounds(tasks, repetitions, folder.filePath(QStringLiteral("output")),
              ChildErrors::Discarded);
    printMeasurements(tasks, repetitions);

    // A run with an unexpected exit status fails the whole benchmark even if its ratios would
    // pass.
    bool met = true;
    for (const Task &task : qAsConst(tasks))
        met = met && task.result.ok;
    met = fileSetTargets(tasks, 0, QStringLiteral("small files")) && met;
    if (withSuite)
        met = fileSetTargets(tasks, fileSetTasks, QStringLiteral("W3C suite")) && met;
    else
        out() << "no W3C suite at " << suite << " (give --suite)" << Qt::endl;
    if (!everything)
        return met ? 0 : 1;
    met = documentTargets(tasks, documentsAt, QStringLiteral("%1 elements").arg(elements),
                          QFileInfo(large).size(), true)
            && met;
    // The dense document's pair follows the large one's, hence the 2. Its time has no limit, only
    // its peak.
    met = documentTargets(tasks, documentsAt + 2, QStringLiteral("a break in every value"),
                          QFileInfo(dense).size(), false)
            && met;
    met = legacyTargets(tasks, legacyAt) && met;
    if (withGit)
        met = gitIgnoresTargets(tasks, gitAt) && met;
    else
        out() << "no git work tree: git is missing" << Qt::endl;
    const QStringList fixNames { QStringLiteral("%1 declarations").arg(dtdDeclarations),
                                 QStringLiteral("the same without the DTD"),
                                 QStringLiteral("one value of %1 MB").arg(longValueBytes / 1000000),
                                 QStringLiteral("%1 attributes").arg(fewAttributes),
                                 QStringLiteral("%1 attributes").arg(manyAttributes) };
    const QStringList fixPaths { withDtd, withoutDtd, longValue, fewAttributesPath,
                                 manyAttributesPath };
    // Group i starts at fixesAt + 3 * i: the long value, with i = 2, has its scan at fixesAt + 6,
    // its check at + 7 and its fix at + 8.
    for (int i = 0; i < fixNames.size(); ++i)
        met = fixTargets(tasks, fixesAt + 3 * i, fixNames.at(i), QFileInfo(fixPaths.at(i)).size())
                && met;
    // i is the index in fixNames; which is 0 for the bare scan, 1 for the check and 2 for the fix.
    const auto seconds = [&](int i, int which) {
        return tasks.at(fixesAt + 3 * i + which).result.seconds;
    };
    // Groups 0 and 1 are the same elements with and without the declarations. This ratio and the
    // one after it are printed only and leave met as it is.
    out() << "with the DTD per without, --check: "
          << QString::number(seconds(0, 1) / seconds(1, 1), 'f', 2)
          << " x, --fix: " << QString::number(seconds(0, 2) / seconds(1, 2), 'f', 2) << " x"
          << Qt::endl;
    // The fix's own work, beyond the check's: linear in the attributes if it grows as they do.
    out() << "--fix beyond --check, " << manyAttributes << " per " << fewAttributes
          << " attributes: "
          << QString::number((seconds(4, 2) - seconds(4, 1)) / (seconds(3, 2) - seconds(3, 1)), 'f',
                             2)
          << " x (bare scan " << QString::number(seconds(4, 0) / seconds(3, 0), 'f', 2) << " x)"
          << Qt::endl;
    return met ? 0 : 1;
}
