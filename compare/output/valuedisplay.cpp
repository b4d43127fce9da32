#include "valuedisplay.h"

#include <QVector>

namespace {

QString escaped(QChar c)
{
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case '\\':
        return QStringLiteral("\\\\");
    default:
        break;
    }
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
        return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return QString(c);
}

} // namespace

DisplayedValue displayValue(const QString &value, int maxWidth)
{
    DisplayedValue shown;
    QVector<int> pieceEnds; // where each escape or character ends in the text
    int at = 0;
    while (at < value.size() && shown.text.size() <= maxWidth) {
        // A surrogate pair stays whole.
        const bool pair = value.at(at).isHighSurrogate() && at + 1 < value.size();
        shown.text += pair ? value.mid(at, 2) : escaped(value.at(at));
        at += pair ? 2 : 1;
        pieceEnds.append(shown.text.size());
    }
    if (at == value.size() && shown.text.size() <= maxWidth)
        return shown;
    int kept = 0;
    for (int end : qAsConst(pieceEnds)) {
        if (end > maxWidth - 1)
            break;
        kept = end;
    }
    shown.text.truncate(kept);
    shown.text += shortenedMark();
    shown.shortened = true;
    return shown;
}
