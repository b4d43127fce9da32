#ifndef BENCHDOCUMENT_H
#define BENCHDOCUMENT_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QIODevice;
class QString;
QT_END_NAMESPACE

// A large document of the kind the readings are written for: matching elements
// (VALID_ELEMENT, INVALID_ELEMENT) in groups, a share of them with multi-line TEXT values,
// character references and entities, and other elements, comments and text between them.
// The same options always give the same bytes.
struct BenchDocumentOptions
{
    static constexpr quint32 defaultSeed = 20240601;

    int matchingElements = 100000;
    quint32 seed = defaultSeed;
    double multiLineShare = 0.4; // of the matching elements
};

bool writeBenchDocument(QIODevice *device, const BenchDocumentOptions &options);
bool writeBenchDocument(const QString &filePath, const BenchDocumentOptions &options);

#endif // BENCHDOCUMENT_H
