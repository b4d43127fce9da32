#include "orderedoutput.h"

#include <QFileDevice>

namespace {

// Standard output goes out a buffer at a time, or at least this often, so that a run over
// many files makes few writes yet shows its findings as it goes.
constexpr int outBufferSize = 64 * 1024;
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

void OrderedOutput::writeOutNow(const QByteArray &text)
{
    if (m_out.write(text) != text.size() || !flushed(m_out))
        m_failed = true;
    m_sinceFlush.restart();
}

void OrderedOutput::flushOut()
{
    if (m_pendingOut.isEmpty())
        return;
    writeOutNow(m_pendingOut);
    m_pendingOut.resize(0);
}

void OrderedOutput::flush()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    flushOut();
}

void OrderedOutput::writeNow(Stream stream, QByteArray text)
{
    if (text.isEmpty())
        return;
    if (stream == Stream::Err) {
        // What standard output said before it comes first, on one terminal.
        flushOut();
        if (m_err.write(text) != text.size() || !flushed(m_err))
            m_failed = true;
        return;
    }
    if (!m_wroteOut) {
        m_wroteOut = true;
        if (text.startsWith(m_separator))
            text.remove(0, m_separator.size());
    }
    // A full buffer's worth goes out as it is, not copied into the pending one first.
    if (m_pendingOut.isEmpty() && text.size() >= outBufferSize) {
        writeOutNow(text);
        return;
    }
    m_pendingOut += text;
    if (m_pendingOut.size() >= outBufferSize || m_sinceFlush.elapsed() >= flushIntervalMs)
        flushOut();
}

void OrderedOutput::write(int file, Stream stream, const QByteArray &text)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (file == m_current)
        writeNow(stream, text);
    else
        m_slots[file].held.append({ stream, text });
}

void OrderedOutput::finish(int file)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[file].finished = true;
    while (m_current < m_slots.size() && m_slots.at(m_current).finished) {
        ++m_current;
        if (m_current == m_slots.size())
            break;
        Slot &next = m_slots[m_current];
        for (Chunk &chunk : next.held)
            writeNow(chunk.stream, std::move(chunk.text));
        next.held.clear();
        next.held.squeeze();
    }
}

void OrderedOutput::writeOut(const QByteArray &text)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingOut += text;
}

void FileOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    m_output.write(m_file, OrderedOutput::Stream::Out, m_buffer);
    // The buffer's room is kept for the next diagnostics, once the output lets go of it.
    if (m_buffer.isDetached()) {
        m_buffer.resize(0);
    } else {
        m_buffer = QByteArray();
        m_buffer.reserve(bufferSize + bufferSize / 4);
    }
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
    flush();
    m_output.finish(m_file);
}
