#ifndef CLOSEOUTSIDELITERALS_H
#define CLOSEOUTSIDELITERALS_H

#include <QChar>
#include <QString>
#include <QStringView>

namespace XmlLineBreaks {

// What the search for a markup's closing '>' passes over besides quoted literals: comments and
// processing instructions too in a document type declaration, whose internal subset may hold
// them, each with its own '>' and quotes (a tag or another declaration holds none).
enum class PassOver { Literals, LiteralsCommentsAndInstructions };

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
// literal, or end where there is none (the text ends first, or a literal, comment or
// instruction is left open). A literal opens with '"' or '\'' and closes only with the same
// quote, so it may hold '>' and the other quote. Units is a text (QStringView) or a document's
// code units (text/codeunits.h): whatever at(i) gives a QChar or a unit's value.
template<typename Units>
qint64 closeOutsideLiterals(const Units &units, qint64 from, qint64 end,
                            PassOver passOver = PassOver::Literals)
{
    using CloseOutsideLiteralsDetail::valueOf;
    const auto unitAt = [&units](qint64 i) { return valueOf(units.at(i)); };
    const auto startsWith = [&](qint64 i, QLatin1String text) {
        if (i + text.size() > end)
            return false;
        for (int k = 0; k < text.size(); ++k) {
            if (unitAt(i + k) != uint(uchar(text.at(k).toLatin1())))
                return false;
        }
        return true;
    };
    // The last unit of the first closing text from i on; -1 where the range ends first.
    const auto lastOf = [&](qint64 i, QLatin1String closing) -> qint64 {
        for (; i + closing.size() <= end; ++i) {
            if (startsWith(i, closing))
                return i + closing.size() - 1;
        }
        return -1;
    };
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
        } else if (passOver == PassOver::LiteralsCommentsAndInstructions && c == '<') {
            // A comment's "-->" begins after its "<!--", an instruction's "?>" after its "<?".
            const bool comment = startsWith(i, QLatin1String("<!--"));
            if (comment || startsWith(i, QLatin1String("<?"))) {
                const qint64 last = comment ? lastOf(i + 4, QLatin1String("-->"))
                                            : lastOf(i + 2, QLatin1String("?>"));
                if (last < 0)
                    return end;
                i = last;
            }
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
