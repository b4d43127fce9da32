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

// Below the combining diacritical marks (U+0300) no character is wide or joins another, but
// CR and LF, which are one cluster.
bool isBelowCombining(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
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
    if (isBelowCombining(text)) {
        for (int at = 0; at < text.size(); ++at) {
            const bool crLf = text.at(at) == QLatin1Char('\r') && at + 1 < text.size()
                    && text.at(at + 1) == QLatin1Char('\n');
            clusters.append({ at, crLf ? 2 : 1, 1 });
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
