#ifndef CLOSEOUTSIDELITERALS_H
#define CLOSEOUTSIDELITERALS_H

#include <QChar>
#include <QStringView>

namespace XmlLineBreaks {

// What the search for a markup's closing '>' passes over besides quoted literals: comments too
// in a document type declaration, whose internal subset may hold them (a tag or another
// declaration holds none).
enum class PassOver { Literals, LiteralsAndComments };

namespace CloseOutsideLiteralsDetail {

inline uint valueOf(QChar c)
{
    return c.unicode();
}

inline uint valueOf(uint unit)
{
    return unit;
}

} // namespace CloseOutsideLiteralsDetail

// Where a tag or a markup declaration ends: the first '>' in [from, end) outside a quoted
// literal, or end where there is none (the text ends first, or a literal or comment is left
// open). A literal opens with '"' or '\'' and closes only with the same quote, so it may hold
// '>' and the other quote. Units is a text (QStringView) or a document's code units
// (text/codeunits.h): whatever at(i) gives a QChar or a unit's value.
template<typename Units>
qint64 closeOutsideLiterals(const Units &units, qint64 from, qint64 end,
                            PassOver passOver = PassOver::Literals)
{
    using CloseOutsideLiteralsDetail::valueOf;
    const auto unitAt = [&units](qint64 i) { return valueOf(units.at(i)); };
    uint quote = 0;
    for (qint64 i = from; i < end; ++i) {
        const uint c = unitAt(i);
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        } else if (passOver == PassOver::LiteralsAndComments && c == '<' && i + 3 < end
                   && unitAt(i + 1) == '!' && unitAt(i + 2) == '-' && unitAt(i + 3) == '-') {
            // On to the '>' of its "-->", which begins after the "<!--".
            for (i += 4; i + 2 < end; ++i) {
                if (unitAt(i) == '-' && unitAt(i + 1) == '-' && unitAt(i + 2) == '>')
                    break;
            }
            if (i + 2 >= end)
                return end;
            i += 2;
        }
    }
    return end;
}

// The same in a whole text.
inline qint64 closeOutsideLiterals(QStringView text, qint64 from,
                                   PassOver passOver = PassOver::Literals)
{
    return closeOutsideLiterals(text, from, text.size(), passOver);
}

} // namespace XmlLineBreaks

#endif // CLOSEOUTSIDELITERALS_H
