#ifndef SIMPLEREADERVALUES_H
#define SIMPLEREADERVALUES_H

#include "src/readingselection.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace XmlLineBreaks {

// An attribute value as a reader read it, asked for by its element's place. A long value is
// kept as its digest alone (keyed, for this run), so that the values of two readings are not held
// whole at once to be compared.
struct ReadAttributeValue
{
    ReadAttributeValue(qint64 elementIndex, const QString &attributeName, const QString &value);
    // The same for a value whose characters are not its own (QString::fromRawData()): a short
    // one is copied.
    static ReadAttributeValue copied(qint64 elementIndex, const QString &attributeName,
                                     const QString &value);

    qint64 elementIndex = 0;
    QString attributeName; // qualified
    QString value; // empty where it is long
    QByteArray digest; // of a long value's UTF-16, else empty

    bool readsAs(const ReadAttributeValue &other) const
    {
        return value == other.value && digest == other.digest;
    }
};

// The values of the chosen attributes that QXmlSimpleReader reads from the document in bytes,
// for the elements at the given places (ascending, counted over all start tags from 0): what the
// author wrote, literal line breaks kept. False, with the reason, when it does not parse, or
// nests deeper than the simple reader's bound.
bool readSimpleReaderValues(const QByteArray &bytes, const std::vector<qint64> &elements,
                            const ReadingSelection &selection,
                            std::vector<ReadAttributeValue> &values, QString *errorString);

} // namespace XmlLineBreaks

#endif // SIMPLEREADERVALUES_H
