#include "breakdiagnostics.h"

#include "breakfinder.h"
#include "editortextbytes.h"

namespace {

const QString diagnosticSource = QStringLiteral("xmllinebreaks");

int protocolSeverity(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return 1;
    case Severity::Warning:
        return 2;
    case Severity::Note:
        return 3;
    }
    return 1;
}

QJsonObject diagnosticJson(const TextRange &range, Severity severity, const QString &code,
                           const QString &message)
{
    return QJsonObject { { QStringLiteral("range"), rangeJson(range) },
                         { QStringLiteral("severity"), protocolSeverity(severity) },
                         { QStringLiteral("code"), code },
                         { QStringLiteral("source"), diagnosticSource },
                         { QStringLiteral("message"), message } };
}

// Turns the finder's byte ranges into ranges of the text.
class Placer
{
public:
    Placer(const TextDocument &document, const EditorTextBytes &bytes, PositionEncoding encoding)
        : m_document(document), m_offsets(document.text(), bytes), m_encoding(encoding)
    {
    }

    TextRange range(qint64 byteOffset, qint64 byteLength)
    {
        const qint64 start = m_offsets.textOffset(byteOffset);
        const qint64 end = m_offsets.textOffset(byteOffset + byteLength);
        return { m_document.positionAt(start, m_encoding), m_document.positionAt(end, m_encoding) };
    }

    // The reader's line (from 1) and column (code points before it, from 1), one character
    // wide where there is one.
    TextRange readerPosition(qint64 lineNumber, qint64 columnNumber) const
    {
        if (lineNumber <= 0)
            return {};
        const QString &text = m_document.text();
        const qint64 line = qMin(lineNumber - 1, m_document.lineCount() - 1);
        const qint64 end = m_document.lineEnd(line);
        qint64 offset = m_document.lineStart(line);
        for (qint64 points = 1; points < columnNumber && offset < end; ++points)
            offset += text.at(int(offset)).isHighSurrogate() && offset + 1 < end ? 2 : 1;
        const qint64 after = offset < end ? offset + 1 : offset;
        return { m_document.positionAt(offset, m_encoding),
                 m_document.positionAt(after, m_encoding) };
    }

private:
    const TextDocument &m_document;
    ByteOffsetMap m_offsets;
    PositionEncoding m_encoding;
};

// The fix's text for the editor; a reference is ASCII in any encoding the finder can read.
QString replacementOf(const TextEdit &edit, const DocumentEncoding &encoding)
{
    if (!encoding.isValid())
        return QString::fromLatin1(edit.replacement);
    return encoding.decode(edit.replacement.constData(), edit.replacement.size());
}

PlacedDiagnostic placedBreak(Diagnostic &&found, const DocumentEncoding &encoding, Placer &placer)
{
    PlacedDiagnostic placed;
    placed.range = placer.range(found.byteOffset, found.byteLength);
    placed.diagnostic =
            diagnosticJson(placed.range, found.severity(), found.code(), found.message());
    if (!found.hasSafeFix())
        return placed;
    for (const TextEdit &edit : found.fix.edits) {
        const TextRange range = placer.range(edit.byteOffset, edit.byteLength);
        placed.fixEdits.append(
                QJsonObject { { QStringLiteral("range"), rangeJson(range) },
                              { QStringLiteral("newText"), replacementOf(edit, encoding) } });
    }
    placed.fixTitle = QStringLiteral("Write as %1").arg(replacementText(found.rule));
    return placed;
}

PlacedDiagnostic placedError(const Diagnostic &error, Placer &placer)
{
    PlacedDiagnostic placed;
    placed.range = error.byteLength > 0
            ? placer.range(error.byteOffset, error.byteLength)
            : placer.readerPosition(error.lineNumber, error.columnNumber);
    placed.diagnostic =
            diagnosticJson(placed.range, error.severity(), error.code(), error.message());
    return placed;
}

} // namespace

QVector<PlacedDiagnostic> diagnoseText(const TextDocument &document,
                                       const ReadingSelection &selection, PositionEncoding encoding)
{
    const EditorTextBytes bytes = editorTextBytes(document.text());
    Placer placer(document, bytes, encoding);
    QVector<PlacedDiagnostic> placed;
    if (!bytes.error.isEmpty()) {
        PlacedDiagnostic unplaced;
        unplaced.diagnostic =
                diagnosticJson({}, Severity::Error, ruleInfo(Rule::ParseError).code, bytes.error);
        placed.append(unplaced);
        return placed;
    }
    BreakFinderOptions options;
    options.withPositions = false; // the text's own lines place them
    const BreakSearch search =
            findLiteralBreaks(bytes.bytes, selection, options, [&](Diagnostic &&found) {
                placed.append(placedBreak(std::move(found), bytes.encoding, placer));
            });
    if (search.failed)
        placed.append(placedError(search.error, placer));
    return placed;
}
