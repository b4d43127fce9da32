#ifndef COMMANDLINEOPTIONS_H
#define COMMANDLINEOPTIONS_H

#include "cli/outputformats.h"
#include "cli/terminal.h"
#include "output/tablelayout.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVector>

class QCommandLineOption;
class QCommandLineParser;

namespace XmlLineBreaks {

// What an option's value is, for the shells' completions and the manual page.
enum class OptionValue {
    None, // a flag, no value
    Choice, // one of the row's values
    Text, // a name, a glob: nothing to complete
    Number,
    File, // a path: the shells complete file names
};

// An option of the command: a row of the table in commandlineoptions.cpp. --help, the manual
// page and the shells' completions are all made from these rows, so a new option is one row
// (and its reading in commandline.cpp).
struct CommandLineOptionRow
{
    QStringList names; // without dashes, the long name first: "format"
    QString valueName; // "FORMAT"; empty for a flag
    QString description; // as --help says it
    QString defaultValue; // what the parser holds when the option is not given; or empty
    OptionValue value = OptionValue::None;
    QStringList values; // the values it takes, for OptionValue::Choice: "json", "table", ...
};

// Every option of the command, in the order --help lists them.
const QVector<CommandLineOptionRow> &commandLineOptions();
// The row of that long name, or null.
const CommandLineOptionRow *findCommandLineOption(const QString &name);
QCommandLineOption toCommandLineOption(const CommandLineOptionRow &row);

// The options that QCommandLineParser adds itself (--help, --version), in the table's shape,
// for the manual page and the completions; the parser's own --help lists them.
QVector<CommandLineOptionRow> builtInOptions();

// What FILE stands for, as --help says it.
struct PositionalArgument
{
    QString name; // "FILE"
    QString description;
    QString syntax; // "FILE..."
};
PositionalArgument fileArgument();

// The parser with --help, --version, every option of the table and FILE, in the order --help
// lists them; the description, helpDescription(), is the help's alone (parseCommandLine() sets
// it for --help, so that no other run builds it).
void setUpParser(QCommandLineParser &parser);

// The paragraphs of what the command does, as --help gives them (lines broken for a terminal),
// without the exit statuses, which exitStatuses() tells.
QStringList descriptionParagraphs();
// The whole text before the options in --help: the paragraphs and the exit statuses.
QString helpDescription();

// An exit status of the command and when it is given.
struct ExitStatusRow
{
    int status;
    QString meaning; // "success (--check: nothing found, --fix: nothing to fix)"
};
const QVector<ExitStatusRow> &exitStatuses();

// The values of --layout and --color, each a name and what it chooses, in the order the
// completions offer them.
struct LayoutName
{
    QLatin1String name;
    TableLayout layout;
};
const QVector<LayoutName> &layoutNames();
struct ColorName
{
    QLatin1String name;
    ColorChoice color;
};
const QVector<ColorName> &colorNames();

// The names of the formats, from their tables, in the order --help lists them: every format of
// --check, or of a mode of the comparison.
QStringList checkFormatNames();
QStringList outputFormatNames(OutputMode mode);
// Every format name any mode takes, each once, for the completions.
QStringList allFormatNames();
// The codes of the lint's rules, in the order of their codes: the values that options naming
// rules take.
QStringList ruleCodes();

// "a, b or c".
QString listed(const QStringList &names);

} // namespace XmlLineBreaks

#endif // COMMANDLINEOPTIONS_H
