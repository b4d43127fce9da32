#ifndef FIXVERIFICATION_H
#define FIXVERIFICATION_H

#include "lint/diagnostic.h"
#include "lint/simplereadervalues.h"
#include "src/readingselection.h"
#include "text/documentencoding.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <future>
#include <memory>
#include <vector>

namespace XmlLineBreaks {

class TagExcerpt;

// A start tag's bytes, from '<' to '>'.
struct TagRange
{
    qint64 offset = 0;
    qint64 length = 0;
};

// What a reader read from an excerpt: the chosen values of its elements, or why nothing.
struct ExcerptValues
{
    std::vector<ReadAttributeValue> values; // by element, in order
    qint64 elementCount = 0;
    QString error;
};

// Whether fixed, the original with the safe edits of its diagnostics applied, may take the
// original's place. Each check catches a fault of its own:
// - every byte outside the edits is the original's and each edit's place holds its
//   replacement (an edit applied wrongly, bytes lost, added or changed anywhere, the prolog
//   included);
// - each fixed start tag still reads as one element (an edit that breaks a tag's syntax);
// - the check finds no literal break left in the fixed start tags (a replacement that does not
//   replace, a break the search missed in a fixed tag);
// - the stream reader reads each fixed value as the simple reader reads it in the original, its
//   literal CR LF and CR as LF (a reference that reads as something else).
// An empty string when all that holds, else why not. The diagnostics, in the order of the file,
// give each edit's start tag as their context; encoding is the original's.
//
// The original parsed whole and only bytes inside the fixed start tags differ, so the fixed
// tags are read out of the document, after its prolog, not the whole fixed document again.
QString verifyFix(const QByteArray &original, const QByteArray &fixed,
                  const QVector<Diagnostic> &diagnostics, const DocumentEncoding &encoding,
                  const ReadingSelection &selection);

// verifyFix() on a fixed document given a piece at a time, as it is written, so that it is never
// held whole: only the fixed start tags are kept, for the excerpt read back. It verifies the
// piece of the document that the original's bytes from..to become, with the diagnostics in
// it; prolog is the length of the original's prolog. The original and the diagnostics must
// outlive the verifier; it may finish on another thread than the one that wrote to it.
class FixVerifier
{
public:
    FixVerifier(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                const DocumentEncoding &encoding, const ReadingSelection &selection, qint64 prolog,
                qint64 from, qint64 to);
    ~FixVerifier();
    FixVerifier(const FixVerifier &) = delete;
    FixVerifier &operator=(const FixVerifier &) = delete;

    // The next bytes of the fixed document.
    void write(const char *data, qint64 size);
    // Once the whole fixed document is written: an empty string when it may take the
    // original's place, else why not.
    QString finish();

private:
    class ExpectedPieces;
    void collectTagBytes(const char *data, qint64 size);

    const QByteArray &m_original;
    const QVector<Diagnostic> &m_diagnostics;
    const DocumentEncoding m_encoding; // copies: the verifier may finish on another thread
    const ReadingSelection m_selection;
    const qint64 m_prolog;
    std::vector<TagRange> m_fixedTags; // in the fixed document
    std::vector<qint64> m_excerptElements;
    std::unique_ptr<ExpectedPieces> m_expected;
    std::unique_ptr<TagExcerpt> m_excerpt;
    std::future<ExcerptValues> m_simple;
    QString m_error; // the first fault found
    qint64 m_written = 0;
    size_t m_tag = 0; // the fixed tag being collected
    qint64 m_tagStart = -1; // where the fixed tag being collected begins in the excerpt
    bool m_tagCutShort = false;
};

} // namespace XmlLineBreaks

#endif // FIXVERIFICATION_H
