#ifndef JSONSTRINGS_H
#define JSONSTRINGS_H

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// Strings as JSON text, quoted and escaped by Qt's own JSON writer: gathered into one array,
// written as one document, and cut apart again. One document for many strings costs far less
// than a document, or an object, for each.
class JsonStrings
{
public:
    // Adds a string; returns its place, for appendText() once escape() has run.
    int add(const QString &string);
    int count() const { return m_array.size(); }

    // Writes every string added since the last clear().
    void escape();
    // The JSON text of the string added at index, with its quotes.
    void appendText(int index, QByteArray &out) const;

    void clear();

private:
    QJsonArray m_array;
    QByteArray m_json; // the array as Qt writes it, compact
    QVector<int> m_ends; // where each string's text ends in m_json
};

} // namespace XmlLineBreaks

#endif // JSONSTRINGS_H
