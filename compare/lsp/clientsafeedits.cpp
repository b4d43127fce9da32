/*
 * Rewrites a list of edits so that clients which disagree with the server on lone CRs still apply
 * them at the right place. Edits that end at or before the first lone CR pass unchanged; the rest
 * are folded into one replacement of the document's tail.
 */
#include "lsp/clientsafeedits.h"

#include "text/lineends.h"

namespace XmlLineBreaks {

qint64 firstLoneCarriageReturn(const QString &text, qint64 from)
{
    const QChar carriageReturn { ushort(carriageReturnUnit) };
    // The CR of a CRLF is passed over: in "a\r\nb\rc" the answer is 4, not 1.
    for (qint64 at = text.indexOf(carriageReturn, int(qMax<qint64>(from, 0))); at >= 0;
         at = text.indexOf(carriageReturn, int(at + 1))) {
        if (at + 1 >= text.size() || text.at(int(at + 1)).unicode() != lineFeedUnit)
            return at;
    }
    return -1;
}

std::optional<QVector<PlacedEdit>> clientSafeEdits(const TextDocument &document,
                                                   const QVector<PlacedEdit> &edits,
                                                   qint64 firstLoneCr, PositionEncoding encoding)
{
    if (firstLoneCr < 0)
        return edits;
    QVector<PlacedEdit> safe;
    int tailFrom = edits.size();
    for (int i = 0; i < edits.size(); ++i) {
        // An edit that ends exactly at the CR still lies before it. With the CR at 10, an edit of
        // 8 to 10 is kept and one of 8 to 11 starts the tail.
        if (document.offsetAt(edits.at(i).range.end, encoding) > firstLoneCr) {
            tailFrom = i;
            break;
        }
        safe.append(edits.at(i));
    }
    if (tailFrom == edits.size())
        return safe;
    const QString &text = document.text();
    // In "ab\rcd" with the edit 2 to 3 to a line feed, start is 2 and the edit sent replaces 2 to
    // 5 with "\ncd".
    const qint64 start =
            qMin(firstLoneCr, document.offsetAt(edits.at(tailFrom).range.start, encoding));
    QString rest;
    qint64 copied = start;
    for (int i = tailFrom; i < edits.size(); ++i) {
        const qint64 editStart = document.offsetAt(edits.at(i).range.start, encoding);
        const qint64 editEnd = document.offsetAt(edits.at(i).range.end, encoding);
        rest += text.mid(int(copied), int(editStart - copied));
        rest += edits.at(i).newText;
        copied = qMax(copied, editEnd);
    }
    rest += text.mid(int(copied));
    // The CR of a CRLF counts here too, whether it was copied from the text or came with an edit.
    if (rest.contains(QChar(ushort(carriageReturnUnit))))
        return std::nullopt;
    safe.append(
            { { document.positionAt(start, encoding), document.positionAt(text.size(), encoding) },
              rest });
    return safe;
}

} // namespace XmlLineBreaks
