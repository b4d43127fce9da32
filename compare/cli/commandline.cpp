#include "cli/commandline.h"

#include "cli/commandlineoptions.h"
#include "cli/optionsuggestion.h"
#include "lint/rulepages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace XmlLineBreaks {

namespace {

QStringList withoutDuplicates(QStringList names)
{
    names.removeDuplicates();
    return names;
}

// Each part of the options reads its own; an empty string when they are good, else the
// usage error.

// After readMode and readPort: the formats depend on the mode.
QString readFormat(const QCommandLineParser &parser, CommandOptions &options)
{
    const QString name = parser.value(QStringLiteral("format"));
    if (options.mode == CommandMode::Fix) {
        return parser.isSet(QStringLiteral("format"))
                ? QStringLiteral("--format does not apply to --fix")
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
    const bool useDefault =
            mode == OutputMode::Port ? !parser.isSet(QStringLiteral("format")) : name.isEmpty();
    const QStringList names = outputFormatNames(mode);
    const OutputFormatInfo *format = findOutputFormat(useDefault ? names.constFirst() : name, mode);
    if (!format)
        return QStringLiteral("unknown format '%1' (%2)").arg(name, listed(names));
    options.format = format->format;
    return QString();
}

QString readLayout(const QCommandLineParser &parser, CommandOptions &options)
{
    const QString name = parser.value(QStringLiteral("layout"));
    const auto layout = std::find_if(layoutNames().cbegin(), layoutNames().cend(),
                                     [&](const LayoutName &layout) { return layout.name == name; });
    if (layout == layoutNames().cend())
        return QStringLiteral("unknown layout '%1' (table, records or auto)").arg(name);
    options.layout = layout->layout;
    if (parser.isSet(QStringLiteral("layout"))
        && (options.format != OutputFormat::Table || parser.isSet(QStringLiteral("check"))
            || parser.isSet(QStringLiteral("fix"))))
        return QStringLiteral("--layout applies to the table only");
    return QString();
}

// --explain CODE: a rule's page, and nothing else.
QString readExplain(const QCommandLineParser &parser, CommandOptions &options)
{
    const QString name = parser.value(QStringLiteral("explain"));
    const RuleInfo *rule = findRule(name);
    const PortRuleInfo *portRule = rule ? nullptr : findPortRule(name);
    if (!rule && !portRule)
        return QStringLiteral("unknown rule '%1' (%2)").arg(name, listed(ruleCodes()));
    if (!parser.positionalArguments().isEmpty() || parser.optionNames().size() > 1)
        return QStringLiteral("--explain takes a rule's code alone");
    options.explain = rule ? QString(rule->code) : QString(portRule->code);
    return QString();
}

QString readWidth(const QCommandLineParser &parser, CommandOptions &options)
{
    if (!parser.isSet(QStringLiteral("width")))
        return QString();
    bool ok = false;
    const int width = parser.value(QStringLiteral("width")).toInt(&ok);
    if (!ok || width < 1)
        return QStringLiteral("--width takes a number of columns of at least 1, not '%1'")
                .arg(parser.value(QStringLiteral("width")));
    options.width = width;
    return QString();
}

QString readColor(const QCommandLineParser &parser, CommandOptions &options)
{
    const QString name = parser.value(QStringLiteral("color"));
    const auto color = std::find_if(colorNames().cbegin(), colorNames().cend(),
                                    [&](const ColorName &color) { return color.name == name; });
    if (color == colorNames().cend())
        return QStringLiteral("unknown colour choice '%1' (auto, always or never)").arg(name);
    options.color = color->color;
    return QString();
}

QString readPort(const QCommandLineParser &parser, CommandOptions &options)
{
    if (parser.isSet(QStringLiteral("other-build")) && !parser.isSet(QStringLiteral("port")))
        return QStringLiteral("--other-build needs --port");
    if (parser.isSet(QStringLiteral("port-timeout")) && !parser.isSet(QStringLiteral("port")))
        return QStringLiteral("--port-timeout needs --port");
    if (!parser.isSet(QStringLiteral("port")))
        return QString();
    if (parser.isSet(QStringLiteral("check")) || parser.isSet(QStringLiteral("fix"))
        || parser.isSet(QStringLiteral("lsp")))
        return QStringLiteral("--port cannot be combined with --check, --fix or --lsp");
    if (parser.isSet(QStringLiteral("layout")))
        return QStringLiteral("--layout does not apply to --port");
    options.mode = CommandMode::Port;
    options.otherBuild = parser.value(QStringLiteral("other-build"));
    if (parser.isSet(QStringLiteral("port-timeout"))) {
        bool ok = false;
        const int seconds = parser.value(QStringLiteral("port-timeout")).toInt(&ok);
        if (!ok || seconds < 0)
            return QStringLiteral("--port-timeout takes a number of seconds, 0 or more, "
                                  "not '%1'")
                    .arg(parser.value(QStringLiteral("port-timeout")));
        options.otherBuildTimeout = seconds;
    }
    return QString();
}

QString readMode(const QCommandLineParser &parser, CommandOptions &options)
{
    if (parser.isSet(QStringLiteral("check")) && parser.isSet(QStringLiteral("fix")))
        return QStringLiteral("--check and --fix cannot be combined");
    if (parser.isSet(QStringLiteral("lsp"))) {
        if (parser.isSet(QStringLiteral("check")) || parser.isSet(QStringLiteral("fix"))
            || parser.isSet(QStringLiteral("format")) || parser.isSet(QStringLiteral("in-place"))
            || parser.isSet(QStringLiteral("layout")))
            return QStringLiteral("--lsp takes only the options that choose what is checked");
        options.mode = CommandMode::LanguageServer;
        return QString();
    }
    options.diff = parser.isSet(QStringLiteral("diff"));
    if (options.diff && parser.isSet(QStringLiteral("check")))
        return QStringLiteral("--diff shows what --fix writes: it cannot be combined with --check");
    if (parser.isSet(QStringLiteral("check")))
        options.mode = CommandMode::Check;
    else if (parser.isSet(QStringLiteral("fix")) || options.diff)
        options.mode = CommandMode::Fix;
    options.inPlace = parser.isSet(QStringLiteral("in-place"));
    if (options.diff && options.inPlace)
        return QStringLiteral("--diff writes no file: it cannot be combined with --in-place");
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
    if (options.mode == CommandMode::Fix && !options.inPlace && !options.diff
        && options.files.size() != 1)
        return QStringLiteral("--fix without --in-place takes exactly one file");
    if (options.inPlace && options.files.contains(QStringLiteral("-")))
        return QStringLiteral("--in-place cannot replace standard input");
    if (options.mode == CommandMode::Fix && !options.inPlace && !options.diff
        && QFileInfo(options.files.constFirst()).isDir())
        return QStringLiteral("--fix of a folder needs --in-place");
    return QString();
}

// The rules of --select (or the defaults), family by family, less those of --ignore.
QString readRules(const QCommandLineParser &parser, CommandOptions &options)
{
    const QString codes = ruleCodes().join(QLatin1String(", "));
    const NamedRules selected = namedRules(parser.values(QStringLiteral("select")));
    if (!selected.unknown.isEmpty())
        return QStringLiteral("unknown rule '%1' for --select (%2)").arg(selected.unknown, codes);
    const NamedRules ignored = namedRules(parser.values(QStringLiteral("ignore")));
    if (!ignored.unknown.isEmpty())
        return QStringLiteral("unknown rule '%1' for --ignore (%2)").arg(ignored.unknown, codes);
    if (ignored.rules.contains(Rule::ParseError))
        return QStringLiteral("%1 (%2) cannot be ignored: a document that does not parse is not "
                              "checked")
                .arg(ruleInfo(Rule::ParseError).code, ruleInfo(Rule::ParseError).name);
    if (parser.isSet(QStringLiteral("select")))
        options.choices.selected = selected.rules;
    options.rules = RuleSet::chosen(options.choices.selected, ignored.rules);
    options.choices.ignored = ignored.rules;
    return QString();
}

// Which configuration file applies, and what the command line chooses over it.
QString readConfiguration(const QCommandLineParser &parser, CommandOptions &options)
{
    const bool named = parser.isSet(QStringLiteral("config"));
    const bool none = parser.isSet(QStringLiteral("no-config"));
    if (named && none)
        return QStringLiteral("--config and --no-config cannot be combined");
    if (named)
        options.configuration = ConfigurationFinder::Source::Named;
    else if (none)
        options.configuration = ConfigurationFinder::Source::None;
    options.configurationPath = parser.value(QStringLiteral("config"));
    if (named && options.configurationPath.isEmpty())
        return QStringLiteral("--config takes a file");
    LintChoices &choices = options.choices;
    if (parser.isSet(QStringLiteral("element")))
        choices.elements = withoutDuplicates(parser.values(QStringLiteral("element")));
    if (parser.isSet(QStringLiteral("attribute")))
        choices.attributes = withoutDuplicates(parser.values(QStringLiteral("attribute")));
    if (parser.isSet(QStringLiteral("include")))
        choices.include = parser.values(QStringLiteral("include"));
    choices.exclude = parser.values(QStringLiteral("exclude"));
    choices.ignoredElements = options.selection.ignoredElementNames;
    choices.ignoredAttributes = options.selection.ignoredAttributeNames;
    return QString();
}

// Folders and jobs are the check's and the fix's; the comparison reads the files as named.
QString readLintOptions(const QCommandLineParser &parser, CommandOptions &options)
{
    const bool lint = options.mode == CommandMode::Check || options.mode == CommandMode::Fix;
    const bool port = options.mode == CommandMode::Port;
    // The language server checks what --check checks, and the port report compares it, with
    // the same choices and file.
    const bool checks = lint || port || options.mode == CommandMode::LanguageServer;
    // --ignore-element applies to the comparison too: the port report asks the other build
    // for the comparison of the elements it compares. (The readings take an attribute by its
    // name alone, so the port report leaves the ignored attributes out of both itself.)
    if (!checks && parser.isSet(QStringLiteral("ignore-attribute")))
        return QStringLiteral("--ignore-attribute needs --check, --fix, --lsp or --port");
    for (const QString &option : { QStringLiteral("select"), QStringLiteral("ignore"),
                                   QStringLiteral("config"), QStringLiteral("no-config") }) {
        if (!checks && parser.isSet(option))
            return QStringLiteral("--%1 needs --check, --fix, --lsp or --port").arg(option);
    }
    for (const QString &option : { QStringLiteral("include"), QStringLiteral("exclude"),
                                   QStringLiteral("no-ignore"), QStringLiteral("exit-zero") }) {
        if (!lint && !port && parser.isSet(option))
            return QStringLiteral("--%1 needs --check, --fix or --port").arg(option);
    }
    for (const QString &option : { QStringLiteral("jobs"), QStringLiteral("verbose") }) {
        if (!lint && parser.isSet(option))
            return QStringLiteral("--%1 needs --check or --fix").arg(option);
    }
    options.exitZero = parser.isSet(QStringLiteral("exit-zero"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    if (options.quiet && options.mode != CommandMode::Check && !options.inPlace)
        return QStringLiteral("--quiet needs --check or --fix --in-place");
    options.statistics = parser.isSet(QStringLiteral("statistics"));
    if (options.statistics
        && (options.mode != CommandMode::Check || !options.checkFormat.forPeople))
        return QStringLiteral("--statistics needs --check in a text format (text or concise)");
    options.fileFilter.includeGlobs = parser.values(QStringLiteral("include"));
    options.fileFilter.excludeGlobs = parser.values(QStringLiteral("exclude"));
    options.fileFilter.gitIgnores = !parser.isSet(QStringLiteral("no-ignore"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.selection.ignoredElementNames =
            withoutDuplicates(parser.values(QStringLiteral("ignore-element")));
    options.selection.ignoredAttributeNames =
            withoutDuplicates(parser.values(QStringLiteral("ignore-attribute")));
    for (const QString &error :
         { readRules(parser, options), readConfiguration(parser, options) }) {
        if (!error.isEmpty())
            return error;
    }
    options.jobs = qMax(1, QThread::idealThreadCount());
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        const int jobs = parser.value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || jobs < 1)
            return QStringLiteral("--jobs takes a number of at least 1, not '%1'")
                    .arg(parser.value(QStringLiteral("jobs")));
        options.jobs = jobs;
    }
    return QString();
}

void readSelection(const QCommandLineParser &parser, CommandOptions &options)
{
    ReadingSelection &selection = options.selection;
    // The check, the fix and the language server look at every attribute unless told
    // otherwise, and the port report compares every attribute, as it asks the other build to;
    // the comparison keeps the demo's names.
    const bool lint = options.mode == CommandMode::Check || options.mode == CommandMode::Fix
            || options.mode == CommandMode::LanguageServer;
    const bool all =
            parser.isSet(QStringLiteral("all")) || lint || options.mode == CommandMode::Port;
    options.defaultNames = !parser.isSet(QStringLiteral("element"))
            && !parser.isSet(QStringLiteral("attribute")) && !all;
    if (parser.isSet(QStringLiteral("element")))
        selection.elementNames = withoutDuplicates(parser.values(QStringLiteral("element")));
    else
        selection.allElements = all;
    if (parser.isSet(QStringLiteral("attribute")))
        selection.attributeNames = withoutDuplicates(parser.values(QStringLiteral("attribute")));
    else
        selection.allAttributes = all;
}

} // namespace

ParsedCommandLine parseCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    setUpParser(parser);

    ParsedCommandLine parsed;
    // A mistyped option is said with the one meant, before the parser says less.
    const QString suggestion = optionSuggestion(application.arguments());
    if (!suggestion.isEmpty()) {
        parsed.usageError = suggestion;
        return parsed;
    }
    if (!parser.parse(application.arguments())) {
        parsed.usageError = parser.errorText();
        return parsed;
    }
    const bool help = parser.isSet(QStringLiteral("help"));
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (help || helpAll)
        parser.setApplicationDescription(helpDescription());
    if (help)
        parser.showHelp(0);
    // The help with Qt's own options: the parser's process() shows it, and ends the process.
    if (helpAll)
        parser.process(application.arguments());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    CommandOptions &options = parsed.options;
    if (parser.isSet(QStringLiteral("explain"))) {
        parsed.usageError = readExplain(parser, options);
        return parsed;
    }
    for (const QString &error :
         { readMode(parser, options), readPort(parser, options), readFormat(parser, options),
           readLayout(parser, options), readColor(parser, options), readWidth(parser, options),
           readFiles(parser, options), readLintOptions(parser, options) }) {
        if (!error.isEmpty()) {
            parsed.usageError = error;
            return parsed;
        }
    }
    readSelection(parser, options);
    return parsed;
}

} // namespace XmlLineBreaks
