/*
 * Measures one task in the current process, or has a fresh process do so. measureInChildProcess()
 * starts this executable again with the task name and two paths; the child calls measureHere(),
 * and its result travels back as a line of text made by toLine() and rebuilt by fromLine(). Task
 * names, option names and field keys thus form a small protocol between two processes, and both of
 * its ends have to change together. A process per task keeps the memory of one from showing up in
 * the figures of another.
 */
#include "measurement.h"

#include "barescan.h"
#include "literalreadings.h"
#include "memoryusage.h"
#include "messagefile.h"
#include "src/readinglog.h"
#include "src/xmlreadings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <sys/resource.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Without dashes, as the option parser wants them; measureInChildProcess() adds the two dashes.
const char childTaskOption[] = "child-task";
const char childDocumentOption[] = "child-document";
const char childOutputOption[] = "child-output";

namespace {

// The program idles in its event loop after the readings; this long is enough for anything
// that would be given back on returning to the loop.
constexpr int idleMilliseconds = 500;

const QLatin1String linePrefix("measurement");

struct TaskEntry
{
    Task task;
    const char *name;
};

// Looked up in both directions, so names must be unique. They also become part of output file
// names.
const TaskEntry taskEntries[] = {
    { Task::BareScan, "bare-scan" },
    { Task::Preprocessing, "preprocessing" },
    { Task::StreamReaderProcessed, "stream-reader-processed" },
    { Task::StreamReader, "stream-reader" },
    { Task::SimpleReader, "simple-reader" },
    { Task::WholeRun, "whole-run" },
    { Task::WholeRunLiteral, "whole-run-literal" },
};

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// User plus system time of the whole process since its start, so callers take the difference of
// two calls.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program's log, timing the first reading up to the start of its scan: reading the file,
// rewriting its text and setting up the reader.
class ScanStartClock : public ReadingSink
{
public:
    // The clock runs from construction, so the object is to be created right before the reading.
    ScanStartClock() { m_timer.start(); }

    double secondsToScan() const { return m_secondsToScan; }

    void started(Reading reading) override
    {
        // Taken before the log is called, so that logging is left out; the value stays 0 if this
        // reading never starts.
        if (reading == Reading::Preprocessed)
            m_secondsToScan = secondsSince(m_timer);
        m_log.started(reading);
    }
    void valueRead(Reading reading, const ReportedValue &value) override
    {
        m_log.valueRead(reading, value);
    }
    void failed(Reading reading, const ReadingEnd &end) override { m_log.failed(reading, end); }

private:
    ReadingLog m_log;
    QElapsedTimer m_timer;
    double m_secondsToScan = 0;
};

// The readings themselves, as runReadings() calls them.
void runReading(Task task, const QString &documentPath, Measurement *measurement)
{
    switch (task) {
    case Task::Preprocessing: {
        ScanStartClock clock;
        readPreprocessedXML(documentPath, clock);
        measurement->preprocessSeconds = clock.secondsToScan();
        break;
    }
    case Task::StreamReaderProcessed:
        newParseWithQXmlStreamReader(documentPath);
        break;
    case Task::StreamReader:
        parseWithQXmlStreamReader(documentPath);
        break;
    case Task::SimpleReader:
        parseWithQXmlSimpleReader(documentPath);
        break;
    case Task::WholeRun:
        runReadings(documentPath);
        break;
    case Task::WholeRunLiteral:
        runReadingsWithLiteralRewrite(documentPath);
        break;
    // measureHere() deals with this task itself and returns before calling runReading().
    case Task::BareScan:
        break;
    }
}

} // namespace

QString taskName(Task task)
{
    for (const TaskEntry &entry : taskEntries) {
        if (entry.task == task)
            return QLatin1String(entry.name);
    }
    return QString();
}

bool taskFromName(const QString &name, Task *task)
{
    for (const TaskEntry &entry : taskEntries) {
        if (name == QLatin1String(entry.name)) {
            *task = entry.task;
            return true;
        }
    }
    return false;
}

QString Measurement::toLine() const
{
    // Fields are split at spaces, so no value may contain one. A line starts like: measurement
    // ok=1 seconds=1.25 cpu=1.2
    return QStringList { linePrefix,
                         QStringLiteral("ok=%1").arg(ok ? 1 : 0),
                         QStringLiteral("seconds=%1").arg(seconds, 0, 'g', 9),
                         QStringLiteral("cpu=%1").arg(cpuSeconds, 0, 'g', 9),
                         QStringLiteral("preprocess=%1").arg(preprocessSeconds, 0, 'g', 9),
                         QStringLiteral("count=%1").arg(count),
                         QStringLiteral("peak=%1").arg(peakKiB),
                         QStringLiteral("before=%1").arg(residentBeforeKiB),
                         QStringLiteral("idle=%1").arg(residentIdleKiB) }
            .join(QLatin1Char(' '));
}

Measurement Measurement::fromLine(const QString &line)
{
    Measurement measurement;
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.value(0) != linePrefix)
        return measurement;
    QHash<QString, QString> values;
    // Splits at the first equals sign: seconds=1.25 gives the key seconds and the value 1.25. A
    // missing field later reads as an empty string and so as 0, or as not ok.
    for (const QString &field : fields.mid(1))
        values.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    measurement.ok = values.value(QStringLiteral("ok")) == QLatin1String("1");
    measurement.seconds = values.value(QStringLiteral("seconds")).toDouble();
    measurement.cpuSeconds = values.value(QStringLiteral("cpu")).toDouble();
    measurement.preprocessSeconds = values.value(QStringLiteral("preprocess")).toDouble();
    measurement.count = values.value(QStringLiteral("count")).toLongLong();
    measurement.peakKiB = values.value(QStringLiteral("peak")).toLongLong();
    measurement.residentBeforeKiB = values.value(QStringLiteral("before")).toLongLong();
    measurement.residentIdleKiB = values.value(QStringLiteral("idle")).toLongLong();
    return measurement;
}

Measurement measureHere(Task task, const QString &documentPath, const QString &outputPath)
{
    Measurement measurement;
    // The bare scan writes no messages, so outputPath goes unused and the before and idle figures
    // are not taken.
    if (task == Task::BareScan) {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        measurement.count = countMatchingElements(documentPath);
        measurement.seconds = secondsSince(timer);
        measurement.cpuSeconds = processCpuSeconds() - cpuBefore;
        measurement.ok = measurement.count >= 0;
        measurement.peakKiB = peakResidentKiB();
        return measurement;
    }

    MessageFile messages(outputPath);
    if (!messages.isOpen())
        return measurement;
    measurement.residentBeforeKiB = residentKiB();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    runReading(task, documentPath, &measurement);
    // Flushed before the clock is read, so writing the output counts as part of the task. ok
    // reflects this flush alone.
    measurement.ok = messages.flush();
    measurement.seconds = secondsSince(timer);
    measurement.cpuSeconds = processCpuSeconds() - cpuBefore;

    if (task == Task::WholeRun || task == Task::WholeRunLiteral) {
#ifdef __GLIBC__
        // What main() does before it idles: the heap's free memory handed back.
        malloc_trim(0);
#endif
        // The timer is set before exec(), which blocks until quit() comes 500 ms later. Time and
        // CPU are already taken, so the wait is not in them; the idle figure needs it and so comes
        // after.
        QTimer::singleShot(idleMilliseconds, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        measurement.residentIdleKiB = residentKiB();
    }
    measurement.peakKiB = peakResidentKiB();
    return measurement;
}

Measurement measureInChildProcess(Task task, const QString &documentPath, const QString &outputPath)
{
    QProcess child;
    // stderr passes straight through to the user, while stdout stays readable here for the result
    // line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QLatin1String("--") + QLatin1String(childTaskOption), taskName(task),
                  QLatin1String("--") + QLatin1String(childDocumentOption), documentPath,
                  QLatin1String("--") + QLatin1String(childOutputOption), outputPath });
    // -1 waits without a time limit, as a literal run can take minutes. A child that fails to
    // start, or crashes, ends here too; a plain non-zero exit code does not.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return Measurement();
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Other output on stdout is skipped.
        if (line.startsWith(linePrefix))
            return Measurement::fromLine(line);
    }
    return Measurement();
}
