#include "lsp/breakdiagnostics.h"

#include "core/showntext.h"
#include "lint/breakfinder.h"
#include "lsp/editortextbytes.h"
#include "lsp/clientsafeedits.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>

namespace XmlLineBreaks {

namespace {

// Turns the finder's byte ranges into ranges of the text.
class Placer
{
public:
    Placer(const TextDocument &document, const EditorTextBytes &bytes, PositionEncoding encoding)
        : m_document(document), m_offsets(document.text(), bytes), m_encoding(encoding)
    {
    }

    // Where the bytes stand in the text.
    TextSpan span(qint64 byteOffset, qint64 byteLength)
    {
        const qint64 start = m_offsets.textOffset(byteOffset);
        return { start, m_offsets.textOffset(byteOffset + byteLength) };
    }
    TextRange range(const TextSpan &span) const
    {
        return { m_document.positionAt(span.first, m_encoding),
                 m_document.positionAt(span.second, m_encoding) };
    }

    TextRange onItsLine(const TextRange &found) const
    {
        return XmlLineBreaks::onItsLine(m_document, m_encoding, found);
    }

    // The reader's line (from 1) and column (from 1), one character wide where there is one.
    // Qt's stream reader counts the column in UTF-16 code units, a pair as two.
    TextSpan readerPosition(qint64 lineNumber, qint64 columnNumber) const
    {
        if (lineNumber <= 0)
            return {};
        const QString &text = m_document.text();
        const qint64 line = qMin(lineNumber - 1, m_document.lineCount() - 1);
        const qint64 start = m_document.lineStart(line);
        const qint64 end = m_document.lineEnd(line);
        qint64 offset = qMin(start + qMax<qint64>(columnNumber, 1) - 1, end);
        if (offset > start && offset < end && text.at(int(offset)).isLowSurrogate()
            && text.at(int(offset - 1)).isHighSurrogate())
            --offset;
        const bool pair = offset + 1 < end && text.at(int(offset)).isHighSurrogate()
                && text.at(int(offset + 1)).isLowSurrogate();
        const qint64 after = offset < end ? offset + (pair ? 2 : 1) : offset;
        return { offset, after };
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

// One copy of each text that many findings share (names, messages, replacements).
class SharedStrings
{
public:
    QString operator()(const QString &text)
    {
        auto found = m_strings.constFind(text);
        if (found == m_strings.constEnd())
            found = m_strings.insert(text);
        return *found;
    }

    // A finding's message as the editor shows it: what would hide itself or reorder the text
    // around it (a bidirectional control in a name) as its escape, as every other output
    // writes it; escaped once for all the findings that share it.
    QString shown(const QString &message)
    {
        auto found = m_shown.constFind(message);
        if (found == m_shown.constEnd())
            found = m_shown.insert(message, (*this)(shownText(message)));
        return *found;
    }

    // The edit's replacement, decoded once for all the edits that write the same bytes.
    QString replacement(const TextEdit &edit, const DocumentEncoding &encoding)
    {
        auto found = m_replacements.constFind(edit.replacement);
        if (found == m_replacements.constEnd())
            found = m_replacements.insert(edit.replacement, (*this)(replacementOf(edit, encoding)));
        return *found;
    }

private:
    QSet<QString> m_strings;
    QHash<QString, QString> m_shown;
    QHash<QByteArray, QString> m_replacements;
};

// The finding placed in the text, kept with its places as offsets.
void placeFinding(const Diagnostic &found, const DocumentEncoding &encoding, Placer &placer,
                  SharedStrings &shared, PlacedDiagnostic &placed, PlacedDiagnostics &diagnostics)
{
    const TextSpan foundSpan = found.byteLength > 0 || found.lineNumber <= 0
            ? placer.span(found.byteOffset, found.byteLength)
            : placer.readerPosition(found.lineNumber, found.columnNumber);
    placed.found = placer.range(foundSpan);
    placed.range = placer.onItsLine(placed.found);
    placed.severity = found.severity();
    placed.code = shared(found.code());
    placed.message = shared.shown(found.message());
    placed.fix.clear();
    QVector<TextSpan> editSpans;
    if (found.hasSafeFix()) {
        for (const TextEdit &edit : found.fix.edits) {
            // Most fixes replace just what was found.
            const bool same =
                    edit.byteOffset == found.byteOffset && edit.byteLength == found.byteLength;
            const TextSpan span = same ? foundSpan : placer.span(edit.byteOffset, edit.byteLength);
            editSpans.append(span);
            placed.fix.append({ same ? placed.found : placer.range(span),
                                shared.replacement(edit, encoding) });
        }
    }
    diagnostics.append(placed, foundSpan, editSpans);
}

// A number as QByteArray::number() writes it, without a string of its own for each.
void appendNumber(QByteArray &json, qint64 number)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (number < 0)
        *--at = '-';
    json.append(at, int(end - at));
}

void appendPosition(QByteArray &json, const TextPosition &at)
{
    json += "{\"line\":";
    appendNumber(json, at.line);
    json += ",\"character\":";
    appendNumber(json, at.character);
    json += '}';
}

// Writes the diagnostics' JSON array one at a time, each message escaped once by Qt's writer.
class DiagnosticsJsonWriter
{
public:
    // About 300 bytes a diagnostic, where their number is known.
    explicit DiagnosticsJsonWriter(qint64 expected = 0, const JsonEnvelope &envelope = {})
        : m_after(envelope.after)
    {
        m_json.reserve(int(qMin<qint64>(expected * 300, 1 << 30)));
        m_json += envelope.before;
        m_json += '[';
        m_start = m_json.size();
    }

    void append(const PlacedDiagnostic &placed)
    {
        QByteArray &message = m_escaped[placed.message];
        if (message.isEmpty()) {
            message = QJsonDocument(QJsonArray { placed.message }).toJson(QJsonDocument::Compact);
            message = message.mid(1, message.size() - 2);
        }
        if (m_json.size() > m_start)
            m_json += ',';
        m_json += "{\"range\":{\"start\":";
        appendPosition(m_json, placed.range.start);
        m_json += ",\"end\":";
        appendPosition(m_json, placed.range.end);
        m_json += "},\"severity\":";
        appendNumber(m_json, protocolSeverity(placed.severity));
        m_json += ",\"code\":\"";
        QByteArray &code = m_codes[placed.code];
        if (code.isEmpty())
            code = placed.code.toLatin1();
        m_json += code;
        m_json += "\",\"source\":\"xmllinebreaks\",\"message\":";
        m_json += message;
        m_json += '}';
    }

    QByteArray take()
    {
        m_json += ']';
        m_json += m_after;
        return std::move(m_json);
    }

private:
    QByteArray m_after;
    int m_start = 0; // where the first diagnostic goes
    QHash<QString, QByteArray> m_escaped;
    QHash<QString, QByteArray> m_codes;
    QByteArray m_json;
};

} // namespace

QByteArray diagnosticsJson(const PlacedDiagnostics &diagnostics, const TextDocument &document,
                           PositionEncoding encoding)
{
    DiagnosticsJsonWriter json(diagnostics.size());
    for (int i = 0; i < diagnostics.size(); ++i)
        json.append(diagnostics.at(i, document, encoding));
    return json.take();
}

TextDiagnosis diagnoseText(const TextDocument &document, const ReadingSelection &selection,
                           PositionEncoding encoding, const RuleSet &rules,
                           const JsonEnvelope &envelope)
{
    const EditorTextBytes bytes = editorTextBytes(document.text());
    Placer placer(document, bytes, encoding);
    SharedStrings shared;
    TextDiagnosis diagnosis;
    // A finding is written into the JSON as it is placed, and kept in a few words.
    DiagnosticsJsonWriter json(0, envelope);
    PlacedDiagnostic placed;
    if (!bytes.error.isEmpty()) {
        placed.severity = Severity::Error;
        placed.code = ruleInfo(Rule::ParseError).code;
        placed.message = shownText(bytes.error);
        diagnosis.diagnostics.append(placed, {}, {});
        json.append(placed);
    } else {
        BreakFinderOptions options;
        options.withPositions = false; // the text's own lines place them
        options.rules = rules;
        const BreakSearch search =
                findLiteralBreaks(bytes.bytes, selection, options, [&](const Diagnostic &found) {
                    placeFinding(found, bytes.encoding, placer, shared, placed,
                                 diagnosis.diagnostics);
                    json.append(placed);
                });
        if (search.failed) {
            placeFinding(search.error, bytes.encoding, placer, shared, placed,
                         diagnosis.diagnostics);
            json.append(placed);
        }
    }
    diagnosis.diagnostics.squeeze();
    diagnosis.json = json.take();
    diagnosis.firstLoneCr = firstLoneCarriageReturn(document.text());
    return diagnosis;
}

} // namespace XmlLineBreaks
