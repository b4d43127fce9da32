/*
 * Stores the findings of a checked text compactly and rebuilds each one as a protocol diagnostic
 * on demand. append() keeps offsets instead of line and character positions, and moves what
 * findings have in common into a table of kinds that they refer to by index. at() reverses this,
 * working out the positions from the document it is given, which must therefore hold the same text
 * the offsets were taken from. squeeze() belongs after the last append().
 */
#include "lsp/placeddiagnostics.h"

#include <limits>

namespace XmlLineBreaks {

namespace {

const QString diagnosticSource = QStringLiteral("xmllinebreaks");

// Offsets are kept in 32 bits: a text of Qt's QString has fewer code units.
quint32 stored(qint64 offset)
{
    // Clamped, not wrapped: -1 becomes 0.
    return quint32(qBound<qint64>(0, offset, std::numeric_limits<quint32>::max()));
}

TextRange rangeOf(const TextDocument &document, PositionEncoding encoding, qint64 start, qint64 end)
{
    return { document.positionAt(start, encoding), document.positionAt(end, encoding) };
}

} // namespace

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

QJsonObject PlacedDiagnostic::json() const
{
    return QJsonObject { { QStringLiteral("range"), rangeJson(range) },
                         { QStringLiteral("severity"), protocolSeverity(severity) },
                         { QStringLiteral("code"), code },
                         { QStringLiteral("source"), diagnosticSource },
                         { QStringLiteral("message"), message } };
}

// Named after the first edit's text, even where the fix has several edits; a finding without a fix
// gets a null title.
QString PlacedDiagnostic::fixTitle() const
{
    return fix.isEmpty() ? QString() : QStringLiteral("Write as %1").arg(fix.first().newText);
}

// Shortens a finding that runs over a line end to the one character before it. Found from 3:5 to
// 4:2, it is shown at 3:4 to 3:5; found from 3:0, it has no character before it on that line and
// becomes the empty range at 3:0.
TextRange onItsLine(const TextDocument &document, PositionEncoding encoding, const TextRange &found)
{
    if (found.end.line == found.start.line)
        return found;
    const QString &text = document.text();
    const qint64 offset = document.offsetAt(found.start, encoding);
    if (offset <= document.lineStart(found.start.line))
        return { found.start, found.start };
    qint64 before = offset - 1;
    // A surrogate pair is stepped over whole, or the range would start in the middle of a
    // character.
    if (before > 0 && text.at(int(before)).isLowSurrogate()
        && text.at(int(before - 1)).isHighSurrogate())
        --before;
    return { document.positionAt(before, encoding), found.start };
}

PlacedDiagnostic PlacedDiagnostics::at(int index, const TextDocument &document,
                                       PositionEncoding encoding) const
{
    const Finding &finding = m_findings.at(index);
    const Kind &its = m_kinds.at(int(finding.kind));
    PlacedDiagnostic placed;
    placed.found = rangeOf(document, encoding, finding.foundStart, finding.foundEnd);
    placed.range = onItsLine(document, encoding, placed.found);
    placed.severity = its.severity;
    placed.code = its.code;
    placed.message = its.message;
    // append() sets either replacesFound or an edit list, not both, so the fix is not filled
    // twice.
    if (its.replacesFound)
        placed.fix.append({ placed.found, its.replacement });
    if (finding.edits >= 0) {
        const EditList &list = m_editLists.at(finding.edits);
        placed.fix.reserve(int(list.count));
        for (quint32 i = list.first; i < list.first + list.count; ++i) {
            const Edit &edit = m_edits.at(int(i));
            placed.fix.append({ rangeOf(document, encoding, edit.start, edit.end),
                                m_replacements.at(int(edit.replacement)) });
        }
    }
    return placed;
}

void PlacedDiagnostics::append(const PlacedDiagnostic &placed, const TextSpan &found,
                               const QVector<TextSpan> &editSpans)
{
    Finding finding;
    finding.foundStart = stored(found.first);
    finding.foundEnd = stored(found.second);
    Kind its;
    its.severity = placed.severity;
    its.code = placed.code;
    its.message = placed.message;
    // Most fixes replace just what was found, each finding of a kind by the same text.
    if (placed.fix.size() == 1 && editSpans.value(0) == found) {
        its.replacesFound = true;
        its.replacement = placed.fix.constFirst().newText;
    } else if (!placed.fix.isEmpty()) {
        // Both indexes are taken before their tables grow. With 5 edits stored, a fix of two gets
        // the list { 5, 2 }, and at() reads edits 5 and 6.
        finding.edits = m_editLists.size();
        m_editLists.append({ quint32(m_edits.size()), quint32(placed.fix.size()) });
        for (int i = 0; i < placed.fix.size(); ++i) {
            // Span i must belong to edit i of the fix: the offsets come from here, and the edit's
            // own range is not stored.
            const TextSpan span = editSpans.value(i);
            m_edits.append({ stored(span.first), stored(span.second),
                             replacementIndex(placed.fix.at(i).newText) });
        }
    }
    // Looked up only now, since the replacement set above is part of the kind's key.
    finding.kind = kindIndex(its);
    m_findings.append(finding);
}

// Frees the tables that find repeats, along with spare capacity. Indexes already given out stay
// valid, but a later append() would store known kinds and replacements a second time.
void PlacedDiagnostics::squeeze()
{
    m_kindIndex = {};
    m_replacementIndex = {};
    m_findings.squeeze();
    m_kinds.squeeze();
    m_edits.squeeze();
    m_editLists.squeeze();
    m_replacements.squeeze();
}

// Compares the addresses of the strings, not their text. Equal texts in separate buffers make two
// kinds, which costs an entry but still gives the right diagnostic.
bool PlacedDiagnostics::KindKey::operator==(const KindKey &other) const
{
    return code == other.code && message == other.message && replacement == other.replacement
            && severity == other.severity && replacesFound == other.replacesFound;
}

HashValue qHash(const PlacedDiagnostics::KindKey &key, HashValue seed)
{
    // The global qHash must be named with its scope, because this overload hides it inside the
    // namespace.
    seed = ::qHash(quintptr(key.code), seed);
    seed = ::qHash(quintptr(key.message), seed * 31);
    seed = ::qHash(quintptr(key.replacement), seed * 31);
    // Doubling the severity leaves the lowest bit free for replacesFound, so no two combinations
    // of them give the same number.
    return seed ^ HashValue(key.severity * 2 + (key.replacesFound ? 1 : 0));
}

quint32 PlacedDiagnostics::kindIndex(const Kind &kind)
{
    // By the strings' data, not their text: the finder's strings are shared among the findings
    // that say the same, so that this costs no hash of a message. Each kind holds its strings,
    // so that no other string can take their place in memory while they are keys.
    const KindKey key { kind.code.constData(), kind.message.constData(),
                        kind.replacement.constData(), int(kind.severity), kind.replacesFound };
    const auto found = m_kindIndex.constFind(key);
    if (found != m_kindIndex.constEnd())
        return *found;
    const quint32 index = quint32(m_kinds.size());
    m_kinds.append(kind);
    m_kindIndex.insert(key, index);
    return index;
}

// Unlike kindIndex(), this looks up by text, so equal replacements share one entry wherever their
// strings are held.
quint32 PlacedDiagnostics::replacementIndex(const QString &replacement)
{
    const auto found = m_replacementIndex.constFind(replacement);
    if (found != m_replacementIndex.constEnd())
        return *found;
    const quint32 index = quint32(m_replacements.size());
    m_replacements.append(replacement);
    m_replacementIndex.insert(replacement, index);
    return index;
}

} // namespace XmlLineBreaks
