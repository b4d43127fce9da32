#ifndef OUTPUTFORMATS_H
#define OUTPUTFORMATS_H

#include <QFlags>
#include <QLatin1String>
#include <QString>
#include <QVector>

namespace XmlLineBreaks {

// What the comparison and --port write; text is --port's alone, a note per difference.
enum class OutputFormat { Table, Json, Text };

// The modes that take a format.
enum class OutputMode { Comparison = 0x1, Port = 0x2 };
Q_DECLARE_FLAGS(OutputModes, OutputMode)

// A format of the comparison or of --port: a row of the table in outputformats.cpp. --check's
// formats are a table of their own (lint/checkformats.h), beside their writers; these rows
// only name the choice, since their writers stand above the command line (output/, port/)
// and turn it into a writer there.
struct OutputFormatInfo
{
    QLatin1String name; // as --format takes it
    OutputFormat format;
    OutputModes modes;
    QLatin1String description; // a line for lists of the formats
};

// Every format, in the order --help lists them; the first a mode takes is its default.
const QVector<OutputFormatInfo> &outputFormats();
// The format of that name in the mode, or null.
const OutputFormatInfo *findOutputFormat(const QString &name, OutputMode mode);

} // namespace XmlLineBreaks

Q_DECLARE_OPERATORS_FOR_FLAGS(XmlLineBreaks::OutputModes)

#endif // OUTPUTFORMATS_H
