#include "lint/documentfix.h"

#include "lint/documentprolog.h"
#include "lint/fixverification.h"

#include <deque>
#include <future>
#include <memory>

namespace XmlLineBreaks {

namespace {

// A batch is closed after this many findings or bytes of start tags, at the end of a tag; this
// many batches are verified at once, the oldest waited for before another is made. Small
// batches, many at once: the verification, not the search, is the most of a fix's work, and
// it goes as fast as there are batches to verify side by side.
constexpr int batchFindings = 4096;
constexpr qint64 batchTagBytes = 1 << 20;
constexpr size_t batchesInFlight = 8;
// A batch's fixed piece up to this size is kept for its verifier.
constexpr qint64 keptPieceBytes = 2 << 20;

struct Batch
{
    QVector<Diagnostic> diagnostics;
    qint64 tagBytes = 0;
    QByteArray fixed; // its piece of the document, fixed, for the verifier
    std::unique_ptr<FixVerifier> verifier;
    std::future<QString> verified;
};

class BatchedFix
{
public:
    BatchedFix(const QByteArray &bytes, const ReadingSelection &selection, const ByteWriter &output)
        : m_bytes(bytes),
          m_selection(selection),
          m_output(output),
          m_encoding(readerEncoding(bytes))
    {
        m_batch = std::make_unique<Batch>();
    }

    void add(const Diagnostic &diagnostic)
    {
        if (stopped())
            return;
        if (!diagnostic.hasSafeFix()) {
            keepFromEntity(diagnostic);
            return;
        }
        ++m_found;
        const bool nextTag = m_batch->diagnostics.isEmpty()
                || diagnostic.contextOffset != m_batch->diagnostics.constLast().contextOffset;
        if (nextTag && !m_batch->diagnostics.isEmpty()
            && (m_batch->diagnostics.size() >= batchFindings
                || m_batch->tagBytes >= batchTagBytes)) {
            const Diagnostic &last = m_batch->diagnostics.constLast();
            closeBatch(last.contextOffset + last.contextLength);
        }
        if (nextTag) {
            m_batch->tagBytes += diagnostic.contextLength;
            // The tag's breaks from entities before this one: its verifier expects them as
            // they are.
            if (!m_pendingFromEntity.isEmpty()
                && m_pendingFromEntity.constFirst().contextOffset == diagnostic.contextOffset)
                m_batch->diagnostics += m_pendingFromEntity;
            m_pendingFromEntity.clear();
        }
        m_batch->diagnostics.append(diagnostic);
    }

    // A break from an entity, which stays, counts for the verification of a value that the
    // fix changes beside it: kept with its tag's findings once the tag has a fix.
    void keepFromEntity(const Diagnostic &diagnostic)
    {
        // So is a break the fix leaves as written, its rule off or suppressed there.
        if (diagnostic.rule != Rule::LiteralBreakFromEntity && !diagnostic.kept)
            return;
        if (!m_batch->diagnostics.isEmpty()
            && m_batch->diagnostics.constLast().contextOffset == diagnostic.contextOffset) {
            m_batch->diagnostics.append(diagnostic);
            return;
        }
        if (!m_pendingFromEntity.isEmpty()
            && m_pendingFromEntity.constFirst().contextOffset != diagnostic.contextOffset)
            m_pendingFromEntity.clear();
        m_pendingFromEntity.append(diagnostic);
    }

    // After the search: the rest of the document, and every verification's answer.
    void finish(DocumentFix &result)
    {
        if (!result.search.failed && m_found > 0 && !stopped()) {
            if (result.search.encoding.name() != m_encoding.name())
                refuse(QStringLiteral("the document's encoding was not settled before its start "
                                      "tags"));
            else if (!m_batch->diagnostics.isEmpty())
                closeBatch(m_bytes.size());
            if (!stopped() && !m_output(m_bytes.constData() + m_copied, m_bytes.size() - m_copied))
                m_failure = Failure { FailureKind::CannotWrite };
        }
        while (!m_inFlight.empty())
            collectOldest();
        result.fixed = m_found;
        result.failure = m_failure;
    }

private:
    bool stopped() const { return m_failure.has_value(); }

    // The first refusal stands; a batch verified after it may refuse too.
    void refuse(const QString &reason)
    {
        if (!reason.isEmpty() && !m_failure)
            m_failure = Failure { FailureKind::NotFixed, reason };
    }

    // Writes the batch's piece of the document, up to to, and has it verified meanwhile. A
    // piece of a few megabytes at most is kept for its verifier, which goes through it on a
    // thread of its own, so that this one, the search's, goes on with the next batch; a larger
    // one (much text between the tags) is gone through as it is written.
    void closeBatch(qint64 to)
    {
        if (m_prolog == -2)
            m_prolog = prologLength(m_bytes, m_encoding);
        std::unique_ptr<Batch> batch = std::move(m_batch);
        m_batch = std::make_unique<Batch>();
        batch->verifier = std::make_unique<FixVerifier>(m_bytes, batch->diagnostics, m_encoding,
                                                        m_selection, m_prolog, m_copied, to);
        FixVerifier &verifier = *batch->verifier;
        const bool kept = to - m_copied <= keptPieceBytes;
        QByteArray &fixed = batch->fixed;
        // Each reference is longer than its break by a few bytes: 16 for each is room enough in
        // any encoding the search reads.
        if (kept)
            fixed.reserve(int(to - m_copied) + 16 * batch->diagnostics.size());
        const bool written = writeSafeEdits(m_bytes, batch->diagnostics, m_copied, to,
                                            [&](const char *data, qint64 size) {
                                                if (!kept) {
                                                    verifier.write(data, size);
                                                    return m_output(data, size);
                                                }
                                                fixed.append(data, int(size));
                                                return true;
                                            });
        if (!written || (kept && !m_output(fixed.constData(), fixed.size()))) {
            m_failure = Failure { FailureKind::CannotWrite };
            return;
        }
        m_copied = to;
        batch->verified = std::async(std::launch::async, [verified = batch.get()] {
            verified->verifier->write(verified->fixed.constData(), verified->fixed.size());
            verified->fixed = QByteArray();
            return verified->verifier->finish();
        });
        m_inFlight.push_back(std::move(batch));
        while (m_inFlight.size() > batchesInFlight && !stopped())
            collectOldest();
    }

    void collectOldest()
    {
        refuse(m_inFlight.front()->verified.get());
        m_inFlight.pop_front();
    }

    const QByteArray &m_bytes;
    const ReadingSelection &m_selection;
    const ByteWriter &m_output;
    const DocumentEncoding m_encoding;
    qint64 m_prolog = -2; // not found yet
    qint64 m_copied = 0; // the original's bytes written so far, fixed
    qint64 m_found = 0;
    std::unique_ptr<Batch> m_batch;
    QVector<Diagnostic> m_pendingFromEntity; // of the tag being read, while it has no fix
    std::deque<std::unique_ptr<Batch>> m_inFlight;
    std::optional<Failure> m_failure;
};

} // namespace

DocumentFix fixDocument(const QByteArray &bytes, const ReadingSelection &selection,
                        const ByteWriter &output, const RuleSet &rules)
{
    DocumentFix result;
    BatchedFix fix(bytes, selection, output);
    BreakFinderOptions options;
    options.withPositions = false;
    options.rules = rules;
    options.withKept = true;
    result.search = findLiteralBreaks(bytes, selection, options,
                                      [&fix](const Diagnostic &found) { fix.add(found); });
    fix.finish(result);
    return result;
}

} // namespace XmlLineBreaks
