#ifndef READINGSJSON_H
#define READINGSJSON_H

#include "comparison/comparedreading.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

namespace XmlLineBreaks {

// The comparison as the command's JSON gives it (its shape is in the README), read back: the
// port report compares two builds through this interface only, its own build's too, so that
// both sides go through the same writer and the same reader.

// What one reading made of one attribute.
struct ReadValue
{
    enum State : quint8 {
        Missing, // the key is left out: the reading did not report the attribute
        Null, // the reading reported the element, which has no such attribute
        Text,
    };
    State state = Missing;
    QString text;

    bool hasText() const { return state == Text; }
    friend bool operator==(const ReadValue &a, const ReadValue &b)
    {
        return a.state == b.state && a.text == b.text;
    }
    friend bool operator!=(const ReadValue &a, const ReadValue &b) { return !(a == b); }
};

struct ReadAttribute
{
    QString name;
    std::array<ReadValue, comparedReadingCount> values; // by columnOf(Reading)
};

struct ReadElement
{
    qint64 index = 0; // the element's place among all start tags, from 0
    qint64 lineNumber = 0; // 0 where left out
    qint64 columnNumber = 0;
    QString name;
    QVector<ReadAttribute> attributes;
};

// How a reading stopped, where it did.
struct ReadingStop
{
    bool stopped = false;
    QString kind; // "parse", "open", "read", "memory", "left out"
    QString text; // the whole text the table shows
    qint64 lineNumber = 0; // 0 where left out
    qint64 columnNumber = 0;
    qint64 afterIndex = -1; // the last element it reported

    // Whether it stopped before it got to the element of that index.
    bool stoppedBefore(qint64 index) const { return stopped && index > afterIndex; }
};

struct FileReadings
{
    QString path;
    // Why the build's comparison of the file failed, as the command says it ("refused: ..."),
    // where it did: then nothing it read of the file is there.
    QString failure;
    std::array<ReadingStop, comparedReadingCount> stops; // by columnOf(Reading)
    QVector<ReadElement> elements; // in document order
};

struct ReadingsJson
{
    QString error; // empty when the JSON is the command's, of the version read here
    QVector<FileReadings> files;
};

// The command's JSON read back, a line at a time as it is written (docs/json-format.md); an
// error where it is not JSON, not laid out so, or of another version.
ReadingsJson parseReadingsJson(const QByteArray &json);

} // namespace XmlLineBreaks

#endif // READINGSJSON_H
