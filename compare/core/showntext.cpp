#include "core/showntext.h"

namespace XmlLineBreaks {

namespace {

bool isControl(ushort u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
}

// The "[" of "##[", which the runner reads as a command wherever it stands.
bool opensOldCommand(const QString &text, int at)
{
    return at >= 2 && text.at(at - 1) == QLatin1Char('#') && text.at(at - 2) == QLatin1Char('#');
}

// The first ":" of a "::" that only white space stands before, as the runner trims it.
bool opensCommand(const QString &text, int at)
{
    if (at + 1 >= text.size() || text.at(at + 1) != QLatin1Char(':'))
        return false;
    // Back over the white space just before it: each such run is walked once.
    int before = at;
    while (before > 0 && text.at(before - 1).isSpace())
        --before;
    return before == 0;
}

// The character at index at, one beyond the BMP read whole from either of its units.
uint codePointAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    if (c.isLowSurrogate() && at > 0 && text.at(at - 1).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 1), c);
    return c.unicode();
}

bool isHidden(uint code)
{
    if (code < 0xA0 || code == 0x200C || code == 0x200D)
        return false;
    switch (QChar::category(code)) {
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// \uXXXX of a UTF-16 unit, in JSON's lower case.
void appendJsonEscape(uint unit, QByteArray &out)
{
    out += "\\u";
    out += QByteArray::number(unit, 16).rightJustified(4, '0');
}

// The code point of the UTF-8 sequence at data[at] and its length, or 0 where it is none.
int utf8SequenceAt(const char *data, int size, int at, uint &code)
{
    const uchar lead = uchar(data[at]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > size)
        return 0;
    code = lead & (0x7F >> length);
    for (int next = at + 1; next < at + length; ++next) {
        const uchar unit = uchar(data[next]);
        if ((unit & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (unit & 0x3F);
    }
    return length;
}

} // namespace

bool isEscapedAt(const QString &text, int at)
{
    const ushort u = text.at(at).unicode();
    if (u == '[')
        return opensOldCommand(text, at);
    if (u == ':')
        return opensCommand(text, at);
    return isControl(u) || (u >= 0xA0 && isHiddenAt(text, at));
}

bool isHiddenAt(const QString &text, int at)
{
    return isHidden(codePointAt(text, at));
}

// A character beyond the BMP is judged whole, from either of its units.
bool isInvisibleAt(const QString &text, int at)
{
    if (text.at(at).unicode() < 0xA0)
        return false;
    const uint code = codePointAt(text, at);
    if (code == 0x200C || code == 0x200D || isHidden(code))
        return true;
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned;
}

QString escapeOf(QChar c)
{
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

int escapeWidth(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ? 2 : 6;
}

QString shownText(const QString &text)
{
    // Most text has nothing to escape: it is returned as it is, without a copy.
    int first = 0;
    while (first < text.size() && !isEscapedAt(text, first))
        ++first;
    if (first == text.size())
        return text;
    QString shown = text.left(first);
    for (int at = first; at < text.size(); ++at) {
        if (isEscapedAt(text, at))
            shown += escapeOf(text.at(at));
        else
            shown += text.at(at);
    }
    return shown;
}

void escapeForTerminals(QByteArray &json)
{
    // Two searches that find nothing, for nearly all JSON: ASCII alone, with no DEL and no "##[".
    const char *const data = json.constData();
    const int size = json.size();
    bool beyondAscii = false;
    for (int at = 0; at < size && !beyondAscii; ++at)
        beyondAscii = uchar(data[at]) >= 0x7f;
    if (!beyondAscii && !json.contains("##["))
        return;
    QByteArray escaped;
    escaped.reserve(size + 16);
    for (int at = 0; at < size; ++at) {
        const uchar byte = uchar(data[at]);
        uint code = 0;
        const int length = byte >= 0x80 ? utf8SequenceAt(data, size, at, code) : 0;
        if (byte == 0x7f) {
            appendJsonEscape(byte, escaped);
        } else if (length > 0 && ((code >= 0x80 && code < 0xA0) || isHidden(code))) {
            if (code > 0xFFFF) {
                appendJsonEscape(QChar::highSurrogate(code), escaped);
                appendJsonEscape(QChar::lowSurrogate(code), escaped);
            } else {
                appendJsonEscape(code, escaped);
            }
            at += length - 1;
        } else if (length > 0) {
            escaped.append(data + at, length);
            at += length - 1;
        } else if (byte == '[' && at >= 2 && data[at - 1] == '#' && data[at - 2] == '#') {
            appendJsonEscape(byte, escaped);
        } else {
            escaped += char(byte);
        }
    }
    json = escaped;
}

} // namespace XmlLineBreaks
