#ifndef DOCUMENTSCAN_H
#define DOCUMENTSCAN_H

#include "src/readingsink.h"

#include <QString>
#include <QVector>

#include <functional>

namespace XmlLineBreaks {

// Where a start tag begins in the file: its "<", line and column from 1.
struct StartTagPosition
{
    qint64 elementIndex = 0;
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
};

// One cheap stream-reader pass over the file, before any reading: how deep its elements nest
// (for the DOM, which recurses per level) and where the start tags that the selection may take
// begin (the readings know only where they stood after a tag).
struct DocumentScan
{
    // Levels any parser may reach: the deepest element nesting, plus a level for each entity
    // declared (an entity reference nests its content in Qt 5's DOM). Where the scan stopped
    // at an error another parser may read on, so every "<" and "&" of the file counts too.
    qint64 depthBound = 0;
    bool complete = false; // the scan reached the end of the document without an error
    QVector<StartTagPosition> startTags; // in document order
    // Why the file could not be read as one document (a read error, or a file that shrank or
    // grew while it was read); empty where it was.
    QString readError;
    // What the references to the document's own entities expand to, counted up to just past
    // entityExpansionLimit, and why the comparison refuses the document where they expand
    // past it (empty where they do not).
    qint64 entityCharacters = 0;
    QString refusal;

    // The position of the element's start tag, or nullptr where the scan did not get to it.
    const StartTagPosition *startTag(qint64 elementIndex) const;
};

// Reads the file's bytes whole, a piece at a time, into memory, as they are when its size is
// taken, and scans them there: a file that changes meanwhile is an error, never a signal.
DocumentScan scanDocument(const QString &filePath, const ReadingSelection &selection);

// For a document held in memory (an editor's text), before it is written out to be compared:
// why the comparison refuses it (its entity references expand past entityExpansionLimit), or
// empty where it does not. Reads its prolog, and the rest only where it declares entities.
// References count wherever a reader expands them: in content, in attribute values, and in
// the ATTLIST defaults, where they are declared and in each element that takes them.
QString comparisonRefusal(const QByteArray &bytes);

// The steps of a comparison between which the file may change under it, for a test to change it
// there: the file's size taken, before its bytes are read; the scan done, before the readings.
enum class ReadStep { SizeTaken, Scanned };
void setReadStepHook(std::function<void(ReadStep)> hook); // none by default
void reachReadStep(ReadStep step);

} // namespace XmlLineBreaks

#endif // DOCUMENTSCAN_H
