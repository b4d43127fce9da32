#ifndef PLACEDDIAGNOSTICS_H
#define PLACEDDIAGNOSTICS_H

#include "lint/diagnostic.h"
#include "lsp/lspjson.h"
#include "lsp/textdocument.h"

#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// One edit of a fix, placed in the editor's text.
struct PlacedEdit
{
    TextRange range;
    QString newText;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::PlacedEdit, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// One finding of the check, placed in the editor's text.
struct PlacedDiagnostic
{
    // Where the diagnostic stands: on one line, where a cursor can stand. For a line break, the
    // last character before it on its line (an empty range where the line is empty); otherwise
    // what was found.
    TextRange range;
    TextRange found; // what was found: a line break ends on the next line
    Severity severity = Severity::Warning;
    QString code;
    QString message;
    QVector<PlacedEdit> fix; // the edits of its safe fix; none without one

    // As publishDiagnostics and code actions send it.
    QJsonObject json() const;
    QString fixTitle() const;
};

} // namespace XmlLineBreaks

Q_DECLARE_TYPEINFO(XmlLineBreaks::PlacedDiagnostic, Q_MOVABLE_TYPE);

namespace XmlLineBreaks {

// The protocol's number for the severity.
int protocolSeverity(Severity severity);

// Offsets in the text, from start to end.
using TextSpan = QPair<qint64, qint64>;

// Where a range that ends on a later line (a line break's) stands on its first line: the
// character before it, where Neovim's cursor can stand in normal mode.
TextRange onItsLine(const TextDocument &document, PositionEncoding encoding,
                    const TextRange &found);

// The findings of one version of a document, held while that version is the editor's: a few
// words each, their places as offsets in the text, what they say and their fixes' texts once
// for all the findings that say the same. A finding is placed again, as it was found, from the
// text of its version (at()); a large document's tens of thousands of findings cost less than a
// tenth of its text.
class PlacedDiagnostics
{
public:
    int size() const { return m_findings.size(); }
    bool isEmpty() const { return m_findings.isEmpty(); }

    // The finding as it was placed in the document: the version it was found in.
    PlacedDiagnostic at(int index, const TextDocument &document, PositionEncoding encoding) const;
    const QString &code(int index) const { return kind(index).code; }
    const QString &message(int index) const { return kind(index).message; }

    // Adds a finding placed in the document, from where "found" starts and ends in its text.
    // Its fix's edits are given by their offsets as well, in the order of placed.fix.
    void append(const PlacedDiagnostic &placed, const TextSpan &found,
                const QVector<TextSpan> &editSpans);
    // Lets go of what only append() needs.
    void squeeze();

private:
    struct Kind
    {
        Severity severity = Severity::Warning;
        QString code;
        QString message;
        bool replacesFound = false; // the fix is one edit of what was found, by replacement
        QString replacement;
    };
    struct Finding
    {
        quint32 foundStart = 0; // offsets in the text
        quint32 foundEnd = 0;
        quint32 kind = 0;
        qint32 edits = -1; // the fix's edits in m_editLists, where it is not of the kind
    };
    struct Edit
    {
        quint32 start = 0;
        quint32 end = 0;
        quint32 replacement = 0; // in m_replacements
    };
    struct EditList
    {
        quint32 first = 0;
        quint32 count = 0;
    };

public:
    // A kind while findings are added: its strings' data.
    struct KindKey
    {
        const QChar *code;
        const QChar *message;
        const QChar *replacement;
        int severity;
        bool replacesFound;
        bool operator==(const KindKey &other) const;
    };

private:
    const Kind &kind(int index) const { return m_kinds.at(int(m_findings.at(index).kind)); }
    quint32 kindIndex(const Kind &kind);
    quint32 replacementIndex(const QString &replacement);

    QVector<Finding> m_findings; // in the order of the text
    QVector<Kind> m_kinds;
    QVector<Edit> m_edits;
    QVector<EditList> m_editLists;
    QVector<QString> m_replacements;
    // While findings are added: the index of each kind and replacement.
    QHash<KindKey, quint32> m_kindIndex;
    QHash<QString, quint32> m_replacementIndex;
};

// Qt 5 hashes to uint, Qt 6 to size_t.
using HashValue = decltype(::qHash(quintptr()));
HashValue qHash(const PlacedDiagnostics::KindKey &key, HashValue seed = 0);

} // namespace XmlLineBreaks

#endif // PLACEDDIAGNOSTICS_H
