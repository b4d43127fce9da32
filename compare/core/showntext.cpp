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

} // namespace

bool isEscapedAt(const QString &text, int at)
{
    const ushort u = text.at(at).unicode();
    if (u == '[')
        return opensOldCommand(text, at);
    if (u == ':')
        return opensCommand(text, at);
    return isControl(u);
}

// A character beyond the BMP is judged whole, from either of its units.
bool isInvisibleAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    uint code = c.unicode();
    if (code < 0xA0)
        return false;
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(c, text.at(at + 1));
    else if (c.isLowSurrogate() && at > 0 && text.at(at - 1).isHighSurrogate())
        code = QChar::surrogateToUcs4(text.at(at - 1), c);
    switch (QChar::category(code)) {
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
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
    // Three searches that find nothing, for nearly all JSON.
    const bool del = json.contains('\x7f');
    const bool c1 = json.contains('\xc2');
    if (!del && !c1 && !json.contains("##["))
        return;
    QByteArray escaped;
    escaped.reserve(json.size() + 16);
    const char *const data = json.constData();
    const int size = json.size();
    for (int at = 0; at < size; ++at) {
        const uchar byte = uchar(data[at]);
        if (byte == 0x7f) {
            escaped += "\\u007f";
        } else if (byte == 0xc2 && at + 1 < size && uchar(data[at + 1]) >= 0x80
                   && uchar(data[at + 1]) < 0xa0) {
            escaped += "\\u00";
            escaped += QByteArray::number(uchar(data[++at]), 16);
        } else if (byte == '[' && at >= 2 && data[at - 1] == '#' && data[at - 2] == '#') {
            escaped += "\\u005b";
        } else {
            escaped += char(byte);
        }
    }
    json = escaped;
}

} // namespace XmlLineBreaks
