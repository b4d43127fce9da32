#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "cli/configuration.h"
#include "cli/documentfiles.h"
#include "cli/outputformats.h"
#include "cli/terminal.h"
#include "lint/checkformats.h"
#include "lint/ruleset.h"
#include "output/tablelayout.h"
#include "src/readingsink.h"

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace XmlLineBreaks {

enum class CommandMode { Compare, Check, Fix, LanguageServer, Port };

struct CommandOptions
{
    CommandMode mode = CommandMode::Compare;
    OutputFormat format = OutputFormat::Table; // of the comparison and --port
    CheckFormat checkFormat = checkFormats().constFirst();
    ColorChoice color = ColorChoice::Auto;
    int width = 0; // --width; 0: outputWidth()
    TableLayout layout = TableLayout::Auto;
    bool inPlace = false;
    bool diff = false; // --diff: --fix as a diff, no file written
    QString otherBuild; // --port: the other Qt's build; empty to look beside this one
    int otherBuildTimeout = 600; // --port: seconds for each run of the other build; 0: no bound
    ReadingSelection selection;
    bool defaultNames = false; // the comparison's demo names: no --element, --attribute or --all
    RuleSet rules = RuleSet::defaults(); // --check and --fix: the rules reported and fixed
    // --check and --fix: where the configuration comes from, and what the command line
    // chooses over it.
    ConfigurationFinder::Source configuration = ConfigurationFinder::Source::Discovered;
    QString configurationPath; // --config
    LintChoices choices;
    QStringList files; // "-" for standard input; none for the language server
    DocumentFileFilter fileFilter; // which files of a folder --check and --fix take
    int jobs = 1; // files checked or fixed at the same time
    bool statistics = false; // --check: the counts per rule, not the findings
    bool quiet = false; // --check, --fix --in-place: errors alone
    bool exitZero = false; // --check, --fix: 0 in place of 1
    QString explain; // --explain: the rule's code, for its page; nothing else is done
    bool verbose = false; // --check and --fix say what they skip
};

// The options of the command, or a usage error: a message on standard error and status 2
// (--help and --version end the process with 0 themselves).
struct ParsedCommandLine
{
    CommandOptions options;
    QString usageError; // empty when the command line is good
};

ParsedCommandLine parseCommandLine(const QCoreApplication &application);

} // namespace XmlLineBreaks

#endif // COMMANDLINE_H
