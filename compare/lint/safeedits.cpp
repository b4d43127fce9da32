/*
 * Writes a document with its safe fixes applied by walking the edits once and copying the
 * untouched bytes between them. The walk passes both kinds of piece to PieceWriter, which gathers
 * small ones and hands large ones straight to the caller's function. A false from that function
 * ends the walk at once. applySafeEdits() runs the same walk with a function that appends to an
 * array.
 */
#include "lint/safeedits.h"

namespace XmlLineBreaks {

namespace {

// Pieces of the original between edits are given as they stand; the replacements, short,
// gather with them in a buffer of this size, so that a document dense with breaks is not
// written a few bytes at a time.
constexpr int pieceSize = 1 << 16;

class PieceWriter
{
public:
    explicit PieceWriter(const ByteWriter &write) : m_write(write) { m_buffer.reserve(pieceSize); }

    bool append(const char *data, qint64 size)
    {
        // Flushing first keeps the bytes in order and the buffer within pieceSize. A piece of
        // pieceSize or more therefore finds the buffer empty below and can be written directly,
        // uncopied.
        if (m_buffer.size() + size > pieceSize && !flush())
            return false;
        if (size >= pieceSize)
            return m_write(data, size);
        m_buffer.append(data, int(size));
        return true;
    }

    bool flush()
    {
        if (m_buffer.isEmpty())
            return true;
        const bool written = m_write(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0);
        return written;
    }

private:
    const ByteWriter &m_write;
    QByteArray m_buffer;
};

} // namespace

bool writeSafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics,
                    const ByteWriter &write)
{
    return writeSafeEdits(bytes, diagnostics, 0, bytes.size(), write);
}

bool writeSafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics, qint64 from,
                    qint64 to, const ByteWriter &write)
{
    PieceWriter writer(write);
    qint64 copied = from;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        // For an edit at offset 10 of length 1, the bytes up to 10 are copied, then the
        // replacement, and copying resumes at 11. Edits out of order would make the size of a copy
        // negative.
        for (const TextEdit &edit : diagnostic.fix.edits) {
            if (!writer.append(bytes.constData() + copied, edit.byteOffset - copied)
                || !writer.append(edit.replacement.constData(), edit.replacement.size()))
                return false;
            copied = edit.byteOffset + edit.byteLength;
        }
    }
    // The last flush is needed even after a successful append, which may only have filled the
    // buffer.
    return writer.append(bytes.constData() + copied, to - copied) && writer.flush();
}

QByteArray applySafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics)
{
    qint64 growth = 0;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        for (const TextEdit &edit : diagnostic.fix.edits)
            growth += edit.replacement.size() - edit.byteLength;
    }
    QByteArray fixed;
    fixed.reserve(int(bytes.size() + qMax<qint64>(growth, 0)));
    writeSafeEdits(bytes, diagnostics, [&fixed](const char *data, qint64 size) {
        fixed.append(data, int(size));
        return true;
    });
    return fixed;
}

} // namespace XmlLineBreaks
