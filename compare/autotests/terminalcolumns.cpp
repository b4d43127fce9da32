#include "terminalcolumns.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <clocale>
#include <cwchar>

namespace {

bool useUtf8Locale()
{
    static const bool set = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    return set;
}

} // namespace

int terminalColumns(const QString &line)
{
    useUtf8Locale();
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
    QString text = line;
    text.remove(colour);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int columns = 0;
    int start = 0;
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        int widest = 0;
        for (const uint codePoint : text.mid(start, end - start).toUcs4())
            widest = qMax(widest, int(wcwidth(wchar_t(codePoint))));
        columns += widest;
        start = end;
    }
    return columns;
}

QStringList linesWiderThan(const QString &text, int width)
{
    QStringList wide;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (const QString &line : qAsConst(lines)) {
        const int columns = terminalColumns(line);
        if (columns > width)
            wide.append(QStringLiteral("%1 columns: %2").arg(columns).arg(line));
    }
    return wide;
}
