#include "orderedoutput.h"

#include <QFileDevice>

namespace {

// Each piece goes out whole at once, so that standard error and standard output, on one
// terminal, show in the order they were written.
bool flushed(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    return !file || file->flush();
}

} // namespace

OrderedOutput::OrderedOutput(QIODevice &out, QIODevice &err, int fileCount, QByteArray separator)
    : m_out(out), m_err(err), m_separator(std::move(separator)), m_slots(fileCount)
{
}

void OrderedOutput::writeNow(Stream stream, QByteArray text)
{
    if (text.isEmpty())
        return;
    QIODevice &device = stream == Stream::Out ? m_out : m_err;
    if (stream == Stream::Out && !m_wroteOut) {
        m_wroteOut = true;
        if (text.startsWith(m_separator))
            text.remove(0, m_separator.size());
    }
    if (device.write(text) != text.size() || !flushed(device))
        m_failed = true;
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
    if (m_out.write(text) != text.size() || !flushed(m_out))
        m_failed = true;
}

void FileOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    m_output.write(m_file, OrderedOutput::Stream::Out, m_buffer);
    m_buffer.clear();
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
