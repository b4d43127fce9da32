#ifndef JSONWRITER_H
#define JSONWRITER_H

#include "comparison/documentcomparison.h"
#include "output/jsonstrings.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <array>

class QIODevice;

namespace XmlLineBreaks {

// The comparisons as one JSON document (its shape is in the README), written a file at a
// time and an element per line, so that no document of a million elements is held twice.
class JsonWriter
{
public:
    explicit JsonWriter(QIODevice &out);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void write(const DocumentComparison &comparison);

private:
    void appendElement(const ComparedElement &element);
    const QByteArray &nameText(const QString &name);
    void flush();

    static constexpr int bufferSize = 1 << 20;

    QIODevice &m_out;
    bool m_first = true;
    const std::array<Reading, comparedReadingCount> m_readings; // in the order of keys
    std::array<QByteArray, comparedReadingCount> m_readingKeys; // "dom": and so on
    QHash<QString, QByteArray> m_names; // element and attribute names as JSON text
    JsonStrings m_strings; // the values of the element being written
    QVector<std::array<int, comparedReadingCount>> m_places; // of each value among them
    QByteArray m_buffer;
};

} // namespace XmlLineBreaks

#endif // JSONWRITER_H
