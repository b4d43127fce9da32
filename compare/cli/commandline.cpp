#include "cli/commandline.h"

#include "core/commandname.h"
#include "lint/diagnostic.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace XmlLineBreaks {

namespace {

QStringList withoutDuplicates(QStringList names)
{
    names.removeDuplicates();
    return names;
}

// The names of the formats, from their tables, in the order --help lists them.
QStringList checkFormatNames()
{
    QStringList names;
    for (const CheckFormat &format : checkFormats())
        names.append(format.name);
    return names;
}

QStringList outputFormatNames(OutputMode mode)
{
    QStringList names;
    for (const OutputFormatInfo &format : outputFormats()) {
        if (format.modes.testFlag(mode))
            names.append(format.name);
    }
    return names;
}

// "a, b or c".
QString listed(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QLatin1String(", ")) + QLatin1String(" or ")
            + names.constLast();
}

// The list with its first name, the default, said to be so.
QString listedWithDefault(QStringList names)
{
    if (!names.isEmpty())
        names.first() += QLatin1String(" (default)");
    return listed(names);
}

QString formatDescription()
{
    return QStringLiteral("%1; with --check %2; with --port %3.")
            .arg(listedWithDefault(outputFormatNames(OutputMode::Comparison)),
                 listedWithDefault(checkFormatNames()),
                 listedWithDefault(outputFormatNames(OutputMode::Port)));
}

// The references come from the lint's rules, so that the help says what --fix writes.
QString applicationDescription()
{
    return QStringLiteral(
                   "Lays the readings of XML documents side by side: the four readings of "
                   "xmllinebreaks\n"
                   "(preprocessed text, &#10; replacement, plain QXmlStreamReader, "
                   "QXmlSimpleReader)\n"
                   "and Qt's DOM. Values show a line feed as \\n, a carriage return as \\r, a "
                   "tab as \\t.\n"
                   "\n"
                   "--check reports every literal line feed, carriage return or tab in an "
                   "attribute\n"
                   "value (every attribute of every element unless --element or --attribute "
                   "narrow\n"
                   "it), which conforming readers turn into a space. --fix writes them as "
                   "references\n"
                   "instead: LF, CR LF and a lone CR as %1, a tab as %2. A FILE that is a "
                   "folder\n"
                   "is walked down for XML-family files (.xml, .svg, .ui, .ts, ...), folders "
                   "starting\n"
                   "with a dot left out.\n"
                   "\n"
                   "--port reads each file with this build and with the other Qt's (Qt 5 or "
                   "6), and\n"
                   "reports every difference between them, reader by reader, with its cause.\n"
                   "\n"
                   "Exit status: 0 success (--check: nothing found, --fix: nothing to fix); 1 "
                   "--check\n"
                   "found something, --fix fixed something, --port found a difference; 2 a "
                   "usage\n"
                   "error, a file that cannot be read, replaced or (with --check and --fix) "
                   "parsed,\n"
                   "or output that cannot be written (the other files are still read).\n"
                   "\n"
                   "--lsp serves the check, its fixes and the readings of the attribute under "
                   "the\n"
                   "cursor to an editor, as a language server on standard input and output.")
            .arg(replacementText(Rule::LiteralLineFeed), replacementText(Rule::LiteralTab));
}

// Every option of the command, in the order --help lists them.
struct CommandLineOptions
{
    QCommandLineOption element { QStringLiteral("element"),
                                 QStringLiteral("Compare elements of this name (repeatable; "
                                                "default VALID_ELEMENT and INVALID_ELEMENT). "
                                                "A NAME with a prefix (xsl:template) is the "
                                                "qualified name in every reading; one without: "
                                                "the stream readings compare local names, the "
                                                "simple reader and the DOM qualified names."),
                                 QStringLiteral("NAME") };
    QCommandLineOption attribute { QStringLiteral("attribute"),
                                   QStringLiteral("Compare this attribute (repeatable; default "
                                                  "TEXT)."),
                                   QStringLiteral("NAME") };
    QCommandLineOption all { QStringLiteral("all"),
                             QStringLiteral("Every attribute of every element, one row per "
                                            "attribute (narrowed by --element and --attribute "
                                            "where given).") };
    QCommandLineOption format { QStringLiteral("format"), formatDescription(),
                                QStringLiteral("FORMAT") };
    QCommandLineOption layout { QStringLiteral("layout"),
                                QStringLiteral("The table's layout: table (a line per row), "
                                               "records (a block per row, values whole) or auto "
                                               "(default: the table where every row shows its "
                                               "differences in the width, else records)."),
                                QStringLiteral("LAYOUT"), QStringLiteral("auto") };
    QCommandLineOption check { QStringLiteral("check"),
                               QStringLiteral("Report literal line breaks and tabs in the chosen "
                                              "attribute values as FILE:LINE:COLUMN: warning: "
                                              "...") };
    QCommandLineOption fix { QStringLiteral("fix"),
                             QStringLiteral("Write the document with those breaks as references, "
                                            "to standard output (one file only), or over the "
                                            "files with --in-place.") };
    QCommandLineOption lsp { QStringLiteral("lsp"),
                             QStringLiteral("Run as a language server (LSP 3.17) on standard "
                                            "input and output, for an editor; takes no FILE.") };
    QCommandLineOption inPlace { QStringLiteral("in-place"),
                                 QStringLiteral("With --fix: replace each file atomically, "
                                                "keeping its owner, group, mode, ACL and "
                                                "extended attributes. Refuses anything but a "
                                                "regular file with one link.") };
    QCommandLineOption port { QStringLiteral("port"),
                              QStringLiteral("Report what moving between Qt 5 and Qt 6 changes: "
                                             "every attribute of every element (narrowed by "
                                             "--element and --attribute) read by this build and "
                                             "by the other Qt's, each difference with its cause, "
                                             "as FILE:LINE:COLUMN: note: ... (or --format json "
                                             "or table).") };
    QCommandLineOption otherBuild { QStringLiteral("other-build"),
                                    QStringLiteral("With --port: the other Qt's build of this "
                                                   "command (default: beside this one, as "
                                                   "%1-qt5 or -qt6).")
                                            .arg(QLatin1String(commandName)),
                                    QStringLiteral("PATH") };
    QCommandLineOption ignoreElement { QStringLiteral("ignore-element"),
                                       QStringLiteral("With --check and --fix: leave out "
                                                      "elements of this name (repeatable)."),
                                       QStringLiteral("NAME") };
    QCommandLineOption ignoreAttribute { QStringLiteral("ignore-attribute"),
                                         QStringLiteral("With --check and --fix: leave out "
                                                        "attributes of this name, such as SVG's "
                                                        "d or points (repeatable)."),
                                         QStringLiteral("NAME") };
    QCommandLineOption include { QStringLiteral("include"),
                                 QStringLiteral("In folders, take the files matching this glob "
                                                "instead of the XML-family extensions "
                                                "(repeatable)."),
                                 QStringLiteral("GLOB") };
    QCommandLineOption exclude { QStringLiteral("exclude"),
                                 QStringLiteral("In folders, leave out the files and folders "
                                                "matching this glob (repeatable)."),
                                 QStringLiteral("GLOB") };
    QCommandLineOption jobs { QStringLiteral("jobs"),
                              QStringLiteral("Check or fix N files at a time (default: the "
                                             "number of cores)."),
                              QStringLiteral("N") };
    QCommandLineOption color { QStringLiteral("color"),
                               QStringLiteral("auto (default: on a terminal), always or never; "
                                              "never with NO_COLOR set."),
                               QStringLiteral("WHEN"), QStringLiteral("auto") };

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({ element, attribute, all, format, layout, check, fix, lsp, inPlace,
                            ignoreElement, ignoreAttribute, include, exclude, jobs, port,
                            otherBuild, color });
    }
};

// Each part of the options reads its own; an empty string when they are good, else the
// usage error.

// After readMode and readPort: the formats depend on the mode.
QString readFormat(const QCommandLineParser &parser, const CommandLineOptions &known,
                   CommandOptions &options)
{
    const QString name = parser.value(known.format);
    if (options.mode == CommandMode::Fix) {
        return parser.isSet(known.format) ? QStringLiteral("--format does not apply to --fix")
                                          : QString();
    }
    if (options.mode == CommandMode::Check) {
        const CheckFormat *format =
                name.isEmpty() ? &checkFormats().constFirst() : findCheckFormat(name);
        if (!format)
            return QStringLiteral("unknown format '%1' for --check (%2)")
                    .arg(name, listed(checkFormatNames()));
        options.checkFormat = *format;
        return QString();
    }
    // The port report writes notes, as the check writes warnings, unless told otherwise; an
    // empty name is the comparison's default, but no format of --port's.
    const OutputMode mode =
            options.mode == CommandMode::Port ? OutputMode::Port : OutputMode::Comparison;
    const bool useDefault = mode == OutputMode::Port ? !parser.isSet(known.format) : name.isEmpty();
    const QStringList names = outputFormatNames(mode);
    const OutputFormatInfo *format = findOutputFormat(useDefault ? names.constFirst() : name, mode);
    if (!format)
        return QStringLiteral("unknown format '%1' (%2)").arg(name, listed(names));
    options.format = format->format;
    return QString();
}

QString readLayout(const QCommandLineParser &parser, const CommandLineOptions &known,
                   CommandOptions &options)
{
    const QString layout = parser.value(known.layout);
    if (layout == QLatin1String("auto"))
        options.layout = TableLayout::Auto;
    else if (layout == QLatin1String("table"))
        options.layout = TableLayout::Table;
    else if (layout == QLatin1String("records"))
        options.layout = TableLayout::Records;
    else
        return QStringLiteral("unknown layout '%1' (table, records or auto)").arg(layout);
    if (parser.isSet(known.layout)
        && (options.format != OutputFormat::Table || parser.isSet(known.check)
            || parser.isSet(known.fix)))
        return QStringLiteral("--layout applies to the table only");
    return QString();
}

QString readColor(const QCommandLineParser &parser, const CommandLineOptions &known,
                  CommandOptions &options)
{
    const QString color = parser.value(known.color);
    if (color == QLatin1String("auto"))
        options.color = ColorChoice::Auto;
    else if (color == QLatin1String("always"))
        options.color = ColorChoice::Always;
    else if (color == QLatin1String("never"))
        options.color = ColorChoice::Never;
    else
        return QStringLiteral("unknown colour choice '%1' (auto, always or never)").arg(color);
    return QString();
}

QString readPort(const QCommandLineParser &parser, const CommandLineOptions &known,
                 CommandOptions &options)
{
    if (parser.isSet(known.otherBuild) && !parser.isSet(known.port))
        return QStringLiteral("--other-build needs --port");
    if (!parser.isSet(known.port))
        return QString();
    if (parser.isSet(known.check) || parser.isSet(known.fix) || parser.isSet(known.lsp))
        return QStringLiteral("--port cannot be combined with --check, --fix or --lsp");
    if (parser.isSet(known.layout))
        return QStringLiteral("--layout does not apply to --port");
    options.mode = CommandMode::Port;
    options.otherBuild = parser.value(known.otherBuild);
    return QString();
}

QString readMode(const QCommandLineParser &parser, const CommandLineOptions &known,
                 CommandOptions &options)
{
    if (parser.isSet(known.check) && parser.isSet(known.fix))
        return QStringLiteral("--check and --fix cannot be combined");
    if (parser.isSet(known.lsp)) {
        if (parser.isSet(known.check) || parser.isSet(known.fix) || parser.isSet(known.format)
            || parser.isSet(known.inPlace) || parser.isSet(known.layout))
            return QStringLiteral("--lsp takes only --element, --attribute and --all");
        options.mode = CommandMode::LanguageServer;
        return QString();
    }
    if (parser.isSet(known.check))
        options.mode = CommandMode::Check;
    else if (parser.isSet(known.fix))
        options.mode = CommandMode::Fix;
    options.inPlace = parser.isSet(known.inPlace);
    if (options.inPlace && options.mode != CommandMode::Fix)
        return QStringLiteral("--in-place needs --fix");
    return QString();
}

QString readFiles(const QCommandLineParser &parser, CommandOptions &options)
{
    options.files = parser.positionalArguments();
    if (options.mode == CommandMode::LanguageServer) {
        if (!options.files.isEmpty())
            return QStringLiteral("--lsp takes no FILE: the editor sends the documents");
        return QString();
    }
    if (options.files.isEmpty())
        return QStringLiteral("no file given");
    if (options.mode == CommandMode::Fix && !options.inPlace && options.files.size() != 1)
        return QStringLiteral("--fix without --in-place takes exactly one file");
    if (options.inPlace && options.files.contains(QStringLiteral("-")))
        return QStringLiteral("--in-place cannot replace standard input");
    if (options.mode == CommandMode::Fix && !options.inPlace
        && QFileInfo(options.files.constFirst()).isDir())
        return QStringLiteral("--fix of a folder needs --in-place");
    return QString();
}
// Folders and jobs are the check's and the fix's; the comparison reads the files as named.
QString readLintOptions(const QCommandLineParser &parser, const CommandLineOptions &known,
                        CommandOptions &options)
{
    const bool lint = options.mode == CommandMode::Check || options.mode == CommandMode::Fix;
    for (const QCommandLineOption *option : { &known.ignoreElement, &known.ignoreAttribute,
                                              &known.include, &known.exclude, &known.jobs }) {
        if (!lint && parser.isSet(*option)) {
            return QStringLiteral("--%1 needs --check or --fix").arg(option->names().constFirst());
        }
    }
    options.fileFilter.includeGlobs = parser.values(known.include);
    options.fileFilter.excludeGlobs = parser.values(known.exclude);
    options.selection.ignoredElementNames = withoutDuplicates(parser.values(known.ignoreElement));
    options.selection.ignoredAttributeNames =
            withoutDuplicates(parser.values(known.ignoreAttribute));
    options.jobs = qMax(1, QThread::idealThreadCount());
    if (parser.isSet(known.jobs)) {
        bool ok = false;
        const int jobs = parser.value(known.jobs).toInt(&ok);
        if (!ok || jobs < 1)
            return QStringLiteral("--jobs takes a number of at least 1, not '%1'")
                    .arg(parser.value(known.jobs));
        options.jobs = jobs;
    }
    return QString();
}

void readSelection(const QCommandLineParser &parser, const CommandLineOptions &known,
                   CommandOptions &options)
{
    ReadingSelection &selection = options.selection;
    // The check and the fix look at every attribute unless told otherwise, and the port report
    // compares every attribute, as it asks the other build to; the comparison and the language
    // server keep the demo's names.
    const bool lint = options.mode == CommandMode::Check || options.mode == CommandMode::Fix;
    const bool all = parser.isSet(known.all) || lint || options.mode == CommandMode::Port;
    if (parser.isSet(known.element))
        selection.elementNames = withoutDuplicates(parser.values(known.element));
    else
        selection.allElements = all;
    if (parser.isSet(known.attribute))
        selection.attributeNames = withoutDuplicates(parser.values(known.attribute));
    else
        selection.allAttributes = all;
}

} // namespace

ParsedCommandLine parseCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(applicationDescription());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const CommandLineOptions known;
    known.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The documents; - reads standard input."),
                                 QStringLiteral("FILE..."));

    ParsedCommandLine parsed;
    if (!parser.parse(application.arguments())) {
        parsed.usageError = parser.errorText();
        return parsed;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    CommandOptions &options = parsed.options;
    for (const QString &error :
         { readMode(parser, known, options), readPort(parser, known, options),
           readFormat(parser, known, options), readLayout(parser, known, options),
           readColor(parser, known, options), readFiles(parser, options),
           readLintOptions(parser, known, options) }) {
        if (!error.isEmpty()) {
            parsed.usageError = error;
            return parsed;
        }
    }
    readSelection(parser, known, options);
    return parsed;
}

} // namespace XmlLineBreaks
