#ifndef JSONWRITER_H
#define JSONWRITER_H

#include "documentcomparison.h"

class QIODevice;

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
    QIODevice &m_out;
    bool m_first = true;
};

#endif // JSONWRITER_H
