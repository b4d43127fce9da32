/*
 * Keeps the formats in one static table, built on the first call, and finds a row in it by name
 * and mode.
 */
#include "cli/outputformats.h"

namespace XmlLineBreaks {

const QVector<OutputFormatInfo> &outputFormats()
{
    // --port's text comes first, its default; the comparison's default is the table.
    static const QVector<OutputFormatInfo> formats {
        { QLatin1String("text"), OutputFormat::Text, OutputMode::Port,
          QLatin1String("a note per difference, FILE:LINE:COLUMN: note: MESSAGE") },
        { QLatin1String("table"), OutputFormat::Table, OutputMode::Comparison | OutputMode::Port,
          QLatin1String("a table fitted to the terminal, a row per value or per difference") },
        { QLatin1String("json"), OutputFormat::Json, OutputMode::Comparison | OutputMode::Port,
          QLatin1String("one JSON document, for programs to read") },
    };
    return formats;
}

const OutputFormatInfo *findOutputFormat(const QString &name, OutputMode mode)
{
    // The match is exact, case included, and a row of another mode is passed over: "text" with
    // Comparison gives null. The pointer is into the static table, so the caller must not free it.
    for (const OutputFormatInfo &format : outputFormats()) {
        if (format.modes.testFlag(mode) && name == format.name)
            return &format;
    }
    return nullptr;
}

} // namespace XmlLineBreaks
