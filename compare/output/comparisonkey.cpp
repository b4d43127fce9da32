/*
 * Writes the text that surrounds a comparison's rows to a stream, line by line. File names and
 * errors pass through shownText before they are wrapped, so that wrapping measures the text in its
 * printed form, while the key's marks are wrapped as given. Tones are applied to lines that are
 * already wrapped.
 */
#include "output/comparisonkey.h"

#include "core/showntext.h"
#include "output/comparedrows.h"
#include "output/textlines.h"
#include "output/valuedisplay.h"
#include "text/displaywidth.h"

#include <QTextStream>

namespace XmlLineBreaks {

namespace {

// Continued lines of an error stand out by their indent.
constexpr int errorIndent = 2;

} // namespace

void writeFileName(const DocumentComparison &comparison, int width, bool color, QTextStream &out)
{
    for (const QString &line : wrappedText(shownText(comparison.displayName), width)) {
        writeToned(out, line, Tone::Header, color);
        out << '\n';
    }
}

QStringList escapeMarks()
{
    return { QStringLiteral("\\n line feed"), QStringLiteral("\\r carriage return"),
             QStringLiteral("\\t tab") };
}

QString namespaceDeclarationKey()
{
    return namespaceMark()
            + QStringLiteral(" a namespace declaration, which the reading keeps apart from the "
                             "attributes (only the DOM reports it as one)");
}

void writeKey(const QStringList &marks, int width, QTextStream &out)
{
    // A mark stays on the line of its explanation.
    QString line;
    for (int i = 0; i < marks.size(); ++i) {
        // The semicolon is part of what is measured, so it cannot push a joined line past the
        // width.
        const QString item = marks.at(i) + (i + 1 < marks.size() ? QStringLiteral(";") : QString());
        const QString longer = line.isEmpty() ? item : line + QLatin1Char(' ') + item;
        // With width 12, "aaa;" and "bbb;" join as "aaa; bbb;" (9 columns), while "cccc" would
        // make it 14 and so starts a new line.
        if (displayWidth(longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            out << line << '\n';
        const QStringList lines = wrappedText(item, width);
        for (int k = 0; k + 1 < lines.size(); ++k)
            out << lines.at(k) << '\n';
        // The last piece stays open, so the next mark can follow it on the same line.
        line = lines.last();
    }
    if (!line.isEmpty())
        out << line << '\n';
}

void writeErrors(const DocumentComparison &comparison, int width, bool color, QTextStream &out)
{
    for (Reading reading : allComparedReadings) {
        const ReadingEnd &end = comparison.end(reading);
        if (!end.failed)
            continue;
        const QString title = comparedReadingTitle(reading) + QStringLiteral(": ");
        const QStringList lines =
                wrappedText(title + shownText(failureText(end)), width, errorIndent);
        for (int i = 0; i < lines.size(); ++i) {
            // The title stays untoned only if wrapping left it whole on the first line; otherwise
            // that line takes the error tone throughout.
            if (i == 0 && color && lines.at(0).startsWith(title)) {
                out << title;
                writeToned(out, lines.at(0).mid(title.size()), Tone::Error, true);
            } else {
                writeToned(out, lines.at(i), Tone::Error, color);
            }
            out << '\n';
        }
    }
}

} // namespace XmlLineBreaks
