#ifndef BARESCAN_H
#define BARESCAN_H

#include <QString>

// The least a reading must do: one QXmlStreamReader pass over the file, opened as the
// readings open it, counting VALID_ELEMENT and INVALID_ELEMENT start tags and reporting
// nothing. Returns -1 when the file cannot be opened or does not parse.
qint64 countMatchingElements(const QString &filePath);

#endif // BARESCAN_H
