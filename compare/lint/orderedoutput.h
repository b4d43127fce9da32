#ifndef ORDEREDOUTPUT_H
#define ORDEREDOUTPUT_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QIODevice;

namespace XmlLineBreaks {

// The output of files checked at the same time, written in the files' order whatever order
// they end in. The first file not yet finished is written as it comes; the others' text is
// held until every file before them has finished. Safe to call from any thread: texts are
// handed over under a lock without being copied, and one thread at a time, whichever handed
// over what may be written next, writes it out after letting the lock go, taking along what
// the others hand over meanwhile.
class OrderedOutput
{
public:
    enum class Stream { Out, Err };

    // fileCount slots; separator is the one the first text written on out leaves out.
    OrderedOutput(QIODevice &out, QIODevice &err, int fileCount, QByteArray separator);
    ~OrderedOutput();
    OrderedOutput(const OrderedOutput &) = delete;
    OrderedOutput &operator=(const OrderedOutput &) = delete;

    void write(int file, Stream stream, QByteArray text);
    // The file has written all it has, text its last words on out; those after it may follow.
    void finish(int file, QByteArray text = QByteArray());
    // Writes to out, before or after every file.
    void writeOut(const QByteArray &text);
    // Writes to err after every file.
    void writeErr(const QByteArray &text);
    // The output is written a buffer at a time: what is held goes out now.
    void flush();

    // A write that did not go through: what follows would be lost too.
    bool failed() const { return m_failed.load(); }

private:
    struct Chunk
    {
        Stream stream;
        QByteArray text;
    };
    struct Slot
    {
        QVector<Chunk> held;
        bool finished = false;
    };

    // Called with the lock held; returns with it held.
    void writeReady(std::unique_lock<std::mutex> &lock);
    void waitForWriter(std::unique_lock<std::mutex> &lock);
    void writeNow(Stream stream, QByteArray text);
    void writeAfter(Stream stream, const QByteArray &text);
    void writeToDevice(Stream stream, const QByteArray &text);
    void flushPending();

    QIODevice &m_out;
    QIODevice &m_err;
    const QByteArray m_separator;
    std::atomic<bool> m_failed { false };

    // Only the thread that writes touches these.
    QByteArray m_pending; // of one stream
    Stream m_pendingStream = Stream::Out;
    QElapsedTimer m_sinceFlush;
    bool m_wroteOut = false;

    // Under the lock.
    int m_current = 0; // the file that is written as it comes
    QVector<Slot> m_slots;
    bool m_writing = false; // a thread is writing out, the lock let go
    std::mutex m_mutex;
    std::condition_variable m_written;
};

// One file's writer on an OrderedOutput: collects its diagnostics' text a buffer at a time.
class FileOutput
{
public:
    FileOutput(OrderedOutput &output, int file) : m_output(output), m_file(file) { }

    ~FileOutput() { finish(); }
    FileOutput(const FileOutput &) = delete;
    FileOutput &operator=(const FileOutput &) = delete;

    // The buffer to append diagnostics' text to; call flushIfFull() after each. Its first use
    // makes room for a few findings at once, instead of growing through the small sizes.
    QByteArray &buffer()
    {
        if (m_buffer.capacity() == 0)
            m_buffer.reserve(firstSize);
        return m_buffer;
    }
    void flushIfFull()
    {
        if (m_buffer.size() >= bufferSize)
            flush();
    }
    // A line for standard error, after what was written on out so far.
    void error(const QByteArray &text);
    void finish();

private:
    void flush();

    static constexpr int bufferSize = 64 * 1024;
    static constexpr int firstSize = 4096;

    OrderedOutput &m_output;
    const int m_file;
    QByteArray m_buffer;
    bool m_finished = false;
};

} // namespace XmlLineBreaks

#endif // ORDEREDOUTPUT_H
