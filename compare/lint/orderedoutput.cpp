#include "lint/orderedoutput.h"

#include <QFileDevice>

namespace XmlLineBreaks {

namespace {

// The output goes out a buffer at a time, or at least this often, so that a run over many
// files makes few writes yet shows its findings as it goes.
constexpr int bufferSize = 64 * 1024;
constexpr qint64 flushIntervalMs = 100;

bool flushed(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    return !file || file->flush();
}

} // namespace

OrderedOutput::OrderedOutput(QIODevice &out, QIODevice &err, int fileCount, QByteArray separator)
    : m_out(out), m_err(err), m_separator(std::move(separator)), m_slots(fileCount)
{
    m_sinceFlush.start();
}

OrderedOutput::~OrderedOutput()
{
    flush();
}

void OrderedOutput::writeToDevice(Stream stream, const QByteArray &text)
{
    QIODevice &device = stream == Stream::Out ? m_out : m_err;
    if (device.write(text) != text.size() || !flushed(device))
        m_failed = true;
    m_sinceFlush.restart();
}

void OrderedOutput::flushPending()
{
    if (m_pending.isEmpty())
        return;
    writeToDevice(m_pendingStream, m_pending);
    m_pending.resize(0);
}

void OrderedOutput::waitForWriter(std::unique_lock<std::mutex> &lock)
{
    m_written.wait(lock, [this] { return !m_writing; });
}

void OrderedOutput::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    waitForWriter(lock);
    flushPending();
}

void OrderedOutput::writeNow(Stream stream, QByteArray text)
{
    if (text.isEmpty())
        return;
    if (stream == Stream::Out && !m_wroteOut) {
        m_wroteOut = true;
        if (text.startsWith(m_separator))
            text.remove(0, m_separator.size());
    }
    // One stream's text is held at a time: what the other said before goes out first, and the
    // two stay in order on one terminal.
    if (stream != m_pendingStream)
        flushPending();
    m_pendingStream = stream;
    // A full buffer's worth goes out as it is, not copied into the pending one first.
    if (m_pending.isEmpty() && text.size() >= bufferSize) {
        writeToDevice(stream, text);
        return;
    }
    m_pending += text;
    if (m_pending.size() >= bufferSize || m_sinceFlush.elapsed() >= flushIntervalMs)
        flushPending();
}

void OrderedOutput::writeReady(std::unique_lock<std::mutex> &lock)
{
    // Another thread is writing: it takes what was just handed over before it stops.
    if (m_writing)
        return;
    m_writing = true;
    for (;;) {
        QVector<Chunk> ready;
        while (m_current < m_slots.size()) {
            Slot &slot = m_slots[m_current];
            ready += slot.held;
            slot.held = QVector<Chunk>();
            if (!slot.finished)
                break;
            ++m_current;
        }
        if (ready.isEmpty())
            break;
        lock.unlock();
        for (Chunk &chunk : ready)
            writeNow(chunk.stream, std::move(chunk.text));
        lock.lock();
    }
    m_writing = false;
    m_written.notify_all();
}

void OrderedOutput::write(int file, Stream stream, QByteArray text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_slots[file].held.append({ stream, std::move(text) });
    if (file == m_current)
        writeReady(lock);
}

void OrderedOutput::finish(int file, QByteArray text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Slot &slot = m_slots[file];
    if (!text.isEmpty())
        slot.held.append({ Stream::Out, std::move(text) });
    slot.finished = true;
    if (file == m_current)
        writeReady(lock);
}

void OrderedOutput::writeOut(const QByteArray &text)
{
    writeAfter(Stream::Out, text);
}

void OrderedOutput::writeErr(const QByteArray &text)
{
    writeAfter(Stream::Err, text);
}

void OrderedOutput::writeAfter(Stream stream, const QByteArray &text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    waitForWriter(lock);
    if (m_pendingStream != stream)
        flushPending();
    m_pendingStream = stream;
    m_pending += text;
}

void FileOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    m_output.write(m_file, OrderedOutput::Stream::Out, std::move(m_buffer));
    m_buffer = QByteArray();
    m_buffer.reserve(bufferSize + bufferSize / 4);
}

void FileOutput::error(const QByteArray &text)
{
    flush();
    m_output.write(m_file, OrderedOutput::Stream::Err, text);
}

void FileOutput::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A text held until the files before it finish keeps no more room than it needs.
    if (m_buffer.capacity() > 2 * m_buffer.size() + firstSize / 2)
        m_buffer.squeeze();
    // The last of the text goes with the end: one hand-over for most files.
    m_output.finish(m_file, std::move(m_buffer));
}

} // namespace XmlLineBreaks
