#ifndef COMMANDMEASUREMENT_H
#define COMMANDMEASUREMENT_H

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// Standard output of the benchmarks: their tables and verdicts.
QTextStream &out();

// One run of a program in a process of its own: its time, peak memory and exit status.
struct Measurement
{
    bool ok = false;
    int status = -1;
    double seconds = 0;
    qint64 peakKiB = 0;
};

enum class ChildErrors { Kept, Discarded };

// Runs program (looked up in PATH when it has no slash) with its standard output to outPath.
Measurement measure(const QString &program, const QStringList &arguments, const QString &outPath,
                    ChildErrors errors = ChildErrors::Kept);

struct Task
{
    QString title;
    QString program;
    QStringList arguments;
    QList<int> goodStatuses;
    Measurement result;
};

// Round by round over all tasks, so that other load on the machine falls on each alike; the
// fastest good run of each counts, and the peak of all.
void runRounds(QList<Task> &tasks, int repetitions, const QString &output,
               ChildErrors errors = ChildErrors::Kept);

QString mib(qint64 kib);

// Says whether value is within limit, in a line; whether it is.
bool report(const QString &what, double value, double limit, const QString &unit);

#endif // COMMANDMEASUREMENT_H
