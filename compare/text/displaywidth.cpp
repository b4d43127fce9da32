#include "text/displaywidth.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace XmlLineBreaks {

namespace {

// Printable ASCII: one column a character, each its own cluster.
bool isPrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Every unit a cluster of its own (but CR LF): no cluster search.
bool standsAloneEach(const QString &text)
{
    for (QChar c : text) {
        if (!standsAlone(c.unicode()))
            return false;
    }
    return true;
}

int clusterWidth(QStringView cluster)
{
    int width = 0;
    for (int at = 0; at < cluster.size(); ++at) {
        char32_t codePoint = cluster.at(at).unicode();
        if (QChar::isHighSurrogate(codePoint) && at + 1 < cluster.size()
            && cluster.at(at + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(cluster.at(at), cluster.at(at + 1));
            ++at;
        }
        width = qMax(width, codePointWidth(codePoint));
    }
    return width;
}

} // namespace

bool standsAlone(char16_t unit)
{
    // Below the combining diacritical marks no character is wide or joins another. Above them,
    // blocks whose every character has the grapheme break property Other (or is unassigned in
    // some Unicode version), stopping short of the marks and joiners among them: U+200B to
    // U+200F, U+2028 to U+202F, U+2060 on, U+302A to U+302F, U+3099 and U+309A, U+FF9E and
    // U+FF9F.
    struct Range
    {
        char16_t first;
        char16_t last;
    };
    static constexpr Range ranges[] = {
        { 0x2010, 0x2027 }, // dashes, quotation marks, bullets
        { 0x2030, 0x205E }, // per mille, primes, more punctuation
        { 0x20A0, 0x20C0 }, // currency signs
        { 0x3000, 0x3029 }, // CJK symbols and punctuation
        { 0x3041, 0x3096 }, // hiragana
        { 0x30A0, 0x30FF }, // katakana
        { 0x4E00, 0x9FFF }, // CJK unified ideographs
        { 0xFF01, 0xFF9D }, // fullwidth and halfwidth forms
    };
    if (isBelowCombining(unit))
        return true;
    for (const Range &range : ranges) {
        if (unit < range.first)
            return false;
        if (unit <= range.last)
            return true;
    }
    return false;
}

int codePointWidth(char32_t codePoint)
{
    const auto c = UChar32(codePoint);
    // Format characters that are drawn: the soft hyphen as terminals draw it, and the marks
    // that stand before the digits they span.
    if (c == 0xAD || u_hasBinaryProperty(c, UCHAR_PREPENDED_CONCATENATION_MARK))
        return 1;
    const auto category = UCharCategory(u_charType(c));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR
        || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return 0;
    // The vowels and final consonants of conjoining Hangul join the syllable's first letter.
    const int syllable = u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE);
    if (syllable == U_HST_VOWEL_JAMO || syllable == U_HST_TRAILING_JAMO)
        return 0;
    const int eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH
        || u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
        return 2;
    return 1;
}

QVector<Grapheme> graphemes(const QString &text)
{
    QVector<Grapheme> clusters;
    clusters.reserve(text.size());
    if (standsAloneEach(text)) {
        for (int at = 0; at < text.size(); ++at) {
            const ushort unit = text.at(at).unicode();
            const bool crLf =
                    unit == '\r' && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n');
            // Below the marks every character takes one column.
            clusters.append(
                    { at, crLf ? 2 : 1, isBelowCombining(unit) ? 1 : codePointWidth(unit) });
            at += crLf ? 1 : 0;
        }
        return clusters;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        clusters.append(
                { start, end - start, clusterWidth(QStringView(text).mid(start, end - start)) });
        start = end;
    }
    return clusters;
}

int displayWidth(const QString &text)
{
    if (isPrintableAscii(text))
        return int(text.size());
    int width = 0;
    for (const Grapheme &cluster : graphemes(text))
        width += cluster.width;
    return width;
}

} // namespace XmlLineBreaks
