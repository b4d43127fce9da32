/*
 * Builds XML text in a memory buffer from random choices and hands it to the device in pieces of
 * about 1 MiB. write() emits groups until the requested number of matching elements is reached,
 * and each matching element is followed by a draw for filler that may add nothing. The choices
 * come from one generator seeded in the constructor, so an added, dropped or reordered draw, or a
 * changed word table, gives another document for the same seed.
 */
#include "benchdocument.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// Short words, so that short values repeat: the rewrite groups equal values, and a real
// document has many of them. A few are not ASCII.
const char *const words[] = {
    "alpha",  "beta", "gamma", "delta", "ok",    "error", "value", "line",  "text", "name", "check",
    "failed", "done", "next",  "item",  "note",  "red",   "green", "blue",  "one",  "two",  "three",
    "four",   "five", "stop",  "start", "north", "south", "grüße", "naïve", "€ 10", "x",
};
constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));

// Line breaks between the lines of a multi-line value after the first, which is always a
// literal one: literal LF or CR LF, or a character reference that the readings must keep.
const char *const laterLineBreaks[] = { "\n", "\n",   "\n",    "\n",    "\n",        "\n",
                                        "\n", "\r\n", "&#10;", "&#xA;", "&#13;&#10;" };
// Repeated entries act as weights: 7 of the 11 are a plain LF, so each other break has a chance of
// 1 in 11.
constexpr int laterLineBreakCount = int(sizeof(laterLineBreaks) / sizeof(laterLineBreaks[0]));

// Appended as they stand, so they have to be escaped here already.
const char *const entities[] = { " &amp; ", " &quot;", "&lt;", "&gt;", "&apos;" };
constexpr int entityCount = int(sizeof(entities) / sizeof(entities[0]));

class DocumentWriter
{
public:
    DocumentWriter(QIODevice *device, const BenchDocumentOptions &options)
        : m_device(device), m_options(options), m_random(options.seed)
    {
        // The size is tested only between groups, so the buffer runs past bufferSize by part of a
        // group; the extra room is for that.
        m_buffer.reserve(bufferSize + 4096);
    }

    bool write()
    {
        append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n");
        int written = 0;
        int group = 0;
        while (written < m_options.matchingElements) {
            // Group sizes are 1, or 2 to 8 since the upper bound is excluded, cut to what is left:
            // with 3 elements missing, a draw of 7 becomes 3.
            const int inGroup =
                    qMin(chance(1, 8) ? 1 : bounded(2, 9), m_options.matchingElements - written);
            appendGroup(++group, inGroup);
            written += inGroup;
            if (m_buffer.size() >= bufferSize && !flush())
                return false;
        }
        append("</ROOT>\n");
        return flush();
    }

private:
    static constexpr int bufferSize = 1 << 20;

    void append(const char *text) { m_buffer.append(text); }
    void append(const QByteArray &text) { m_buffer.append(text); }
    void appendNumber(quint32 number) { m_buffer.append(QByteArray::number(number)); }

    int bounded(int lowest, int highest) { return m_random.bounded(lowest, highest); }
    // chance(1, 20) draws 0 to 19 and is true for 0 alone.
    bool chance(int times, int outOf) { return int(m_random.bounded(outOf)) < times; }
    const char *word() { return words[m_random.bounded(wordCount)]; }

    bool flush()
    {
        // A short write counts as failure.
        const bool ok = m_device->write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return ok;
    }

    void appendWords(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (i)
                append(" ");
            append(word());
        }
    }

    void appendGroup(int id, int matchingElements)
    {
        append("  <GROUP ID=\"");
        appendNumber(quint32(id));
        append("\">\n");
        for (int i = 0; i < matchingElements; ++i) {
            appendMatchingElement();
            appendFiller();
        }
        append("  </GROUP>\n");
    }

    void appendSingleLineValue()
    {
        appendWords(bounded(1, 5));
        // Character references keep the value on one line of the file, though a parser turns them
        // into a line break character.
        if (chance(1, 20))
            append(entities[m_random.bounded(entityCount)]);
        else if (chance(1, 40))
            append(chance(1, 2) ? "&#10;" : "&#13;");
    }

    void appendMultiLineValue()
    {
        const int lines = bounded(2, 5);
        for (int line = 0; line < lines; ++line) {
            if (line == 1)
                append(chance(1, 6) ? "\r\n" : "\n");
            else if (line > 1)
                append(laterLineBreaks[m_random.bounded(laterLineBreakCount)]);
            appendWords(bounded(1, 3));
        }
        if (chance(1, 20))
            append("\n");
    }

    // Mostly double quotes; a few single-quoted values, some of them holding a double quote,
    // where the line-feed rewrite takes the value to end.
    void appendTextAttribute(bool multiLine)
    {
        const bool singleQuoted = chance(1, 40);
        const char *quote = singleQuoted ? "'" : "\"";
        append(" TEXT=");
        append(quote);
        // A bare double quote is legal XML here only because the value is single-quoted.
        if (singleQuoted && chance(1, 3))
            append("say \"so\" ");
        if (multiLine)
            appendMultiLineValue();
        else
            appendSingleLineValue();
        append(quote);
    }

    void appendMatchingElement()
    {
        const bool multiLine = m_random.generateDouble() < m_options.multiLineShare;
        const bool valid = chance(11, 20);
        const char *name = valid ? "VALID_ELEMENT" : "INVALID_ELEMENT";
        append("    <");
        append(name);
        // Valid elements have an attribute before TEXT, invalid ones after it, so TEXT is met both
        // as the first and as the last attribute.
        if (valid) {
            append(" ID=\"");
            appendNumber(m_random.bounded(100000u));
            append("\"");
        }
        appendTextAttribute(multiLine);
        if (!valid) {
            append(" CODE=\"E");
            appendNumber(m_random.bounded(100u));
            append("\"");
        }
        if (chance(1, 10)) {
            append(">");
            appendWords(bounded(1, 3));
            append("</");
            append(name);
            append(">\n");
        } else {
            append("/>\n");
        }
    }

    // What stands between matching elements: other elements (one with a multi-line TEXT that
    // no reading reports), comments, and character data.
    void appendFiller()
    {
        // One draw against rising limits: 16 in 100 give another element, 4 a NOTE, 4 a comment,
        // 10 plain text, and 66 nothing.
        const int kind = bounded(0, 100);
        if (kind < 16) {
            append("    <OTHER_ELEMENT NAME=\"");
            append(word());
            append("\"/>\n");
        } else if (kind < 20) {
            append("    <NOTE TEXT=\"");
            append(word());
            append("\n");
            append(word());
            append("\"/>\n");
        } else if (kind < 24) {
            append("    <!-- ");
            // Looks like a multi-line attribute to a text search, but is comment content to an XML
            // parser.
            if (chance(1, 8)) {
                append("was TEXT=\"");
                append(word());
                append("\n");
                append(word());
                append("\"");
            } else {
                appendWords(bounded(1, 4));
            }
            append(" -->\n");
        } else if (kind < 34) {
            append("    ");
            appendWords(bounded(1, 5));
            append("\n");
        }
    }

    QIODevice *m_device;
    const BenchDocumentOptions m_options;
    QRandomGenerator m_random;
    QByteArray m_buffer;
};

} // namespace

bool writeBenchDocument(QIODevice *device, const BenchDocumentOptions &options)
{
    return DocumentWriter(device, options).write();
}

bool writeBenchDocument(const QString &filePath, const BenchDocumentOptions &options)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // run leaves an earlier document in place. Without the Text flag the LF and CR LF bytes arrive
    // as generated.
    QSaveFile file(filePath);
    return file.open(QIODevice::WriteOnly) && writeBenchDocument(&file, options) && file.commit();
}
