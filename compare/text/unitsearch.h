#ifndef UNITSEARCH_H
#define UNITSEARCH_H

#include "text/codeunits.h"

#include <QtEndian>

#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace XmlLineBreaks {

// The first of a document's code units in a range that is a control character (below 0x20) or,
// where one is given, a unit of one value: sixteen bytes at a time with SSE2, where a unit at a
// time took most of the time of a long value's search (a value of 100 MB: 0.2 s of it).
struct UnitTarget
{
    bool controls = true; // any unit below 0x20
    uint unit = 0; // and this one; 0 for none (XML has no U+0000)
};

namespace UnitSearchDetail {

// The first in [at, end) of the units in memory, each Size bytes wide (1 or 2), in the host's
// order or swapped; end where none is.
template<int Size, bool Swapped>
const uchar *firstTarget(const uchar *at, const uchar *end, UnitTarget target)
{
    const auto unitAt = [](const uchar *p) -> uint {
        if constexpr (Size == 1) {
            return *p;
        } else {
            quint16 unit;
            std::memcpy(&unit, p, sizeof unit);
            return Swapped ? qbswap(unit) : unit;
        }
    };
#ifdef __SSE2__
    const __m128i limit = Size == 1 ? _mm_set1_epi8(0x1f) : _mm_set1_epi16(0x1f);
    const __m128i wanted =
            Size == 1 ? _mm_set1_epi8(char(target.unit)) : _mm_set1_epi16(short(target.unit));
    const __m128i zero = _mm_setzero_si128();
    for (; end - at >= 16; at += 16) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        if constexpr (Swapped)
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        // A unit at most 0x1f is zero once 0x1f is taken from it, saturating.
        __m128i hits = zero;
        if (target.controls) {
            hits = Size == 1 ? _mm_cmpeq_epi8(_mm_subs_epu8(units, limit), zero)
                             : _mm_cmpeq_epi16(_mm_subs_epu16(units, limit), zero);
        }
        if (target.unit != 0) {
            hits = _mm_or_si128(hits,
                                Size == 1 ? _mm_cmpeq_epi8(units, wanted)
                                          : _mm_cmpeq_epi16(units, wanted));
        }
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return at + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; at < end; at += Size) {
        const uint unit = unitAt(at);
        if ((target.controls && unit < 0x20) || (target.unit != 0 && unit == target.unit))
            return at;
    }
    return end;
}

} // namespace UnitSearchDetail

// The first unit of [from, to) that target takes, or to. Units in memory (the bytes of UTF-8,
// a single-byte encoding or UTF-16, or a decoded text) are searched in bulk; others a unit at a
// time.
template<typename Units>
qint64 firstUnitOf(const Units &units, qint64 from, qint64 to, UnitTarget target)
{
    using namespace UnitSearchDetail;
    if (from >= to)
        return to;
    if constexpr (Units::unitsAreBytes) {
        // One byte alone: the C library's search, wider still.
        if (!target.controls) {
            const void *found = std::memchr(units.data + from, int(target.unit), size_t(to - from));
            return found ? static_cast<const uchar *>(found) - units.data : to;
        }
        return firstTarget<1, false>(units.data + from, units.data + to, target) - units.data;
    } else if constexpr (std::is_same_v<Units, DecodedUnits>) {
        const auto *data = reinterpret_cast<const uchar *>(units.data);
        return (firstTarget<2, false>(data + 2 * from, data + 2 * to, target) - data) / 2;
    } else if constexpr (std::is_same_v<
                                 Units,
                                 Utf16Units<false>> || std::is_same_v<Units, Utf16Units<true>>) {
        constexpr bool bigEndian = std::is_same_v<Units, Utf16Units<true>>;
        constexpr bool swapped = bigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
        return (firstTarget<2, swapped>(units.data + 2 * from, units.data + 2 * to, target)
                - units.data)
                / 2;
    } else {
        for (; from < to; ++from) {
            const uint unit = units.at(from);
            if ((target.controls && unit < 0x20) || (target.unit != 0 && unit == target.unit))
                return from;
        }
        return to;
    }
}

} // namespace XmlLineBreaks

#endif // UNITSEARCH_H
