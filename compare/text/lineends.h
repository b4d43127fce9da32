#ifndef LINEENDS_H
#define LINEENDS_H

#include <QtGlobal>

namespace XmlLineBreaks {

// The units of a line's end, the same in every encoding the reader reads.
inline constexpr uint lineFeedUnit = 0x0a;
inline constexpr uint carriageReturnUnit = 0x0d;

// Whether a line ends with this unit, the next one being next (0 where there is none). LF, CR LF
// and a lone CR each end one line, as XML's end-of-line handling reads them: a CR LF ends at its
// LF. Lines and columns are counted so everywhere: the check's positions, the declarations'
// lines, the editor's text.
constexpr bool endsLine(uint unit, uint next)
{
    return unit == lineFeedUnit || (unit == carriageReturnUnit && next != lineFeedUnit);
}

// The same at i of a document's code units (anything with at() and size), the next unit read
// only after a CR.
template<typename Units>
bool endsLineAt(const Units &units, qint64 i)
{
    const uint unit = units.at(i);
    return unit == lineFeedUnit
            || (unit == carriageReturnUnit
                && endsLine(unit, i + 1 < units.size ? units.at(i + 1) : 0));
}

} // namespace XmlLineBreaks

#endif // LINEENDS_H
