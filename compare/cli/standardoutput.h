#ifndef STANDARDOUTPUT_H
#define STANDARDOUTPUT_H

#include <QIODevice>

class QTextStream;

namespace XmlLineBreaks {

// Standard output as a device that writes every byte it is given or fails with the system's
// reason (No space left on device, Broken pipe, Bad file descriptor). A failure stays: every
// later write fails too, so that a caller may look once, at the end of a file.
class StandardOutput : public QIODevice
{
public:
    StandardOutput();

    bool isSequential() const override { return true; }
    bool failed() const { return m_error != 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_error = 0;
};

// Standard output that lost a write: says so on err and returns true. Everything after it would
// be lost too, so the command stops there.
bool reportOutputLost(const StandardOutput &output, QTextStream &err);

// Opens /dev/null on each of standard input, output and error that is closed, the other way
// round (read-only for output), so that no file the command opens takes one of their numbers
// and receives what was meant for them: a write to a closed output still fails.
void reserveStandardStreams();

} // namespace XmlLineBreaks

#endif // STANDARDOUTPUT_H
