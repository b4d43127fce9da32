#ifndef MEASUREMENT_H
#define MEASUREMENT_H

#include <QString>

// One thing the harness times, each in a process of its own so that its peak memory is its
// own too.
enum class Task {
    BareScan, // one QXmlStreamReader pass that only counts, no output
    Preprocessing, // reading 1: readPreprocessedXML()
    StreamReaderProcessed, // reading 2: newParseWithQXmlStreamReader()
    StreamReader, // reading 3: parseWithQXmlStreamReader()
    SimpleReader, // reading 4: parseWithQXmlSimpleReader()
    WholeRun, // runReadings(), then the event loop for a while, as the program does
    WholeRunLiteral, // the same with the literal rewrite in reading 1
};

QString taskName(Task task);
bool taskFromName(const QString &name, Task *task);

struct Measurement
{
    bool ok = false;
    double seconds = 0; // the task, with its report lines written out to the output file
    double cpuSeconds = 0; // user + system time of the same
    double preprocessSeconds = 0; // Preprocessing: the part before the scan starts
    qint64 count = 0; // BareScan: the matching elements found
    qint64 peakKiB = -1; // VmHWM at the end of the child process
    qint64 residentBeforeKiB = -1; // WholeRun: VmRSS before the readings
    qint64 residentIdleKiB = -1; // WholeRun: VmRSS after the readings and the idle event loop

    QString toLine() const;
    static Measurement fromLine(const QString &line);
};

// In the child process: runs the task on the document, report lines going to outputPath.
Measurement measureHere(Task task, const QString &documentPath, const QString &outputPath);

// In the harness: runs this executable again as a child that measures the task.
Measurement measureInChildProcess(Task task, const QString &documentPath,
                                  const QString &outputPath);

// The child's side of measureInChildProcess(): the options it is started with.
extern const char childTaskOption[];
extern const char childDocumentOption[];
extern const char childOutputOption[];

#endif // MEASUREMENT_H
