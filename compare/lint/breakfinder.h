#ifndef BREAKFINDER_H
#define BREAKFINDER_H

#include "diagnostic.h"
#include "documentencoding.h"
#include "readingsink.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

// A line break or tab written literally inside a chosen attribute value: a conforming reader
// normalises it to a space.
struct LiteralBreak
{
    enum class Kind { LineFeed, CarriageReturnLineFeed, CarriageReturn, Tab };

    Kind kind = Kind::LineFeed;
    qint64 byteOffset = 0; // its first byte in the file
    qint64 byteLength = 0; // all its bytes: a CR LF is one break
    // From 1, filled only when positions are asked for. A CR LF, a lone CR and an LF each end
    // one line; a column counts the characters (Unicode code points) before it on its line,
    // a tab as one, a byte order mark as none.
    qint64 lineNumber = 0;
    qint64 columnNumber = 0;
    qint64 elementIndex = 0; // the element's place among all start tags, from 0
    qint64 tagOffset = 0; // the bytes of its element's start tag, from '<' to '>'
    qint64 tagLength = 0;
    QString elementName; // both qualified, as written
    QString attributeName;
};
// Its strings move with it, so a vector of breaks grows by moving its bytes.
Q_DECLARE_TYPEINFO(LiteralBreak, Q_MOVABLE_TYPE);

// An attribute value as the stream reader read it, asked for by its element's place.
struct ReadAttributeValue
{
    qint64 elementIndex = 0;
    QString attributeName; // qualified
    QString value;
};

struct LiteralBreakScan
{
    DocumentEncoding encoding;
    QVector<LiteralBreak> breaks; // in the order of the file
    std::vector<ReadAttributeValue> values; // chosen ones of the elements asked for, in order
    qint64 prologLength = 0; // the bytes before the first start tag
    qint64 elementCount = 0; // start tags read, those from entities included

    bool failed = false;
    // The reader's message where the document is not well-formed, else the reason.
    QString errorString;
    qint64 errorLineNumber = 0; // the reader's own, where it stopped; 0 when not the reader's
    qint64 errorColumnNumber = 0;
};

// Whether the selection takes the attribute of that qualified name, as written in the tag;
// namespace declarations it never takes.
bool selectsLintAttribute(const ReadingSelection &selection, QStringView qualifiedName);

// One QXmlStreamReader pass over the bytes, which proves them well-formed and says where each
// start tag ends; only the raw text of the start tags that the selection takes is then read,
// in the document's own code units. Elements are chosen by local name, as the stream reader
// compares them; attributes by the qualified name written in the tag, namespace declarations
// never. Start tags that come from entity replacement text are not in the file: nothing of
// theirs is reported. valuesOf lists, in ascending order, the elements whose chosen attributes'
// values, as the reader reads them, are wanted. Without namespaceProcessing, prefixes need not be
// declared: for start tags read out of the document that declares them.
LiteralBreakScan locateLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                                     bool withPositions, const std::vector<qint64> &valuesOf = {},
                                     bool namespaceProcessing = true);

struct BreakFinderOptions
{
    bool withPositions = true; // each finding's line and column (they cost a count of the lines)
    // Off for start tags read out of the document that declares their prefixes.
    bool namespaceProcessing = true;
};

// How a search ended: the document's encoding, or the error that stopped it.
struct BreakSearch
{
    DocumentEncoding encoding;
    bool failed = false;
    // A parse error at the reader's own line and column; or, where the bytes cannot be mapped
    // (an encoding that cannot be loaded, start tags not found), one without a place.
    Diagnostic error;
};

// Gets each finding, in the order of the file.
using DiagnosticHandler = std::function<void(Diagnostic &&)>;

// Every literal line feed, CR LF, lone CR or tab in a chosen attribute value of the document in
// bytes, as a diagnostic with its safe fix (the break written as a character reference in the
// document's own encoding). One QXmlStreamReader pass proves the document well-formed and says
// where each start tag ends; only the raw text of the start tags that the selection takes is
// then read, in the document's own code units. Elements are chosen by local name, as the
// stream reader compares them; attributes by the qualified name written in the tag, namespace
// declarations never. Start tags that come from entity replacement text are not in the file:
// nothing of theirs is reported. A document that does not parse still yields the findings
// before its error.
BreakSearch findLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                              const BreakFinderOptions &options, const DiagnosticHandler &found);

#endif // BREAKFINDER_H
