#ifndef CHECKFORMATS_H
#define CHECKFORMATS_H

#include <QLatin1String>
#include <QString>
#include <QVector>

#include <memory>

namespace XmlLineBreaks {

class DiagnosticWriter;
struct DiagnosticStyle;

// A form --check writes its findings in: a row of the table in checkformats.cpp. A new format
// is its writer and a row there. The comparison's and --port's formats are a table of their
// own (cli/outputformats.h): their writers stand in layers above this one, and their json is
// another document than this one's.
struct CheckFormat
{
    QLatin1String name; // as --format takes it
    QLatin1String description; // a line for lists of the formats
    std::unique_ptr<DiagnosticWriter> (*makeWriter)(const DiagnosticStyle &style);
    // A text for people: the command ends it with the run's totals on standard error, and
    // --statistics applies.
    bool forPeople = false;
};

// Every format, the default (text) first, in the order --help lists them.
const QVector<CheckFormat> &checkFormats();
// The format of that name, or null.
const CheckFormat *findCheckFormat(const QString &name);

} // namespace XmlLineBreaks

#endif // CHECKFORMATS_H
