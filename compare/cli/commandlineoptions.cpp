/*
 * Keeps the command's options, exit statuses and named values in tables, and makes from them the
 * argument parser and the text of its help. commandLineOptions() is the centre: its rows draw
 * their format, layout, colour and rule values from the helper lists further down, and
 * setUpParser() turns each row into a parser option. helpDescription() takes a separate path,
 * joining the fixed paragraphs with a sentence composed from exitStatuses(). The tables are static
 * locals built at first use and shared by reference, while the lists derived from them are built
 * anew at each call.
 */
#include "cli/commandlineoptions.h"

#include "core/commandname.h"
#include "lint/checkformats.h"
#include "lint/diagnostic.h"
#include "lint/rules.h"
#include "lint/portrules.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace XmlLineBreaks {

namespace {

// The list with its first name, the default, said to be so.
QString listedWithDefault(QStringList names)
{
    // The list is a by-value copy, so marking its first entry leaves the caller's list as it was.
    // The default is known by position alone: reordering a format table moves the mark. The guard
    // is needed because first() must not be called on an empty list.
    if (!names.isEmpty())
        names.first() += QLatin1String(" (default)");
    // Marking comes before joining, so the names table and json give "table (default) or json".
    return listed(names);
}

// Composed from the format tables rather than written out, so a format added to one of them
// appears in the help of --format without a change here.
QString formatDescription()
{
    // The three texts go into one arg() call, which fills all the markers at once. In chained
    // calls, a percent sign with a digit inside one inserted text could be taken for the next
    // marker.
    return QStringLiteral("%1; with --check %2; with --port %3.")
            .arg(listedWithDefault(outputFormatNames(OutputMode::Comparison)),
                 listedWithDefault(checkFormatNames()),
                 listedWithDefault(outputFormatNames(OutputMode::Port)));
}

// Works on any container whose elements have a name member that a QStringList can take. The
// layout, colour and check format tables all go through it, and the result keeps the table's
// order.
template<typename Names>
QStringList namesOf(const Names &names)
{
    QStringList result;
    for (const auto &name : names)
        result.append(name.name);
    return result;
}

// Greedy, as a terminal's text is broken: as many words on each line as fit in width.
QString brokenIntoLines(const QString &text, int width)
{
    QString broken;
    int lineLength = 0;
    // Skipping empty parts makes a run of spaces count as one, so each word has at least one
    // character and lineLength is 0 only where a line has just begun.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space that would precede the word. The test for a line already begun keeps
        // a first word longer than width from being preceded by an empty line; such a word stands
        // whole on its own line and exceeds the width.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            broken += QLatin1Char('\n');
            lineLength = 0;
        } else if (lineLength > 0) {
            broken += QLatin1Char(' ');
            ++lineLength;
        }
        broken += word;
        lineLength += word.size();
    }
    return broken;
}

} // namespace

// The fields are filled by position: names, value name, description, default, kind of value,
// values. Several neighbours are strings, so swapping two of them still compiles and only shows in
// the help or the parsing. The kind of value and the list of values are not handed to the parser,
// which therefore accepts any text for a Choice or Number; checking the value is left to whoever
// reads it.
const QVector<CommandLineOptionRow> &commandLineOptions()
{
    // Built once, at the first call, and kept until the program ends, so references and pointers
    // to rows stay valid. The functions called in the initialiser must not call
    // commandLineOptions() themselves, since entering the initialisation of a static again from
    // within it is undefined behaviour.
    static const QVector<CommandLineOptionRow> rows {
        { { QStringLiteral("element") },
          QStringLiteral("NAME"),
          QStringLiteral("Compare elements of this name (repeatable; default VALID_ELEMENT and "
                         "INVALID_ELEMENT). A NAME with a prefix (xsl:template) is the qualified "
                         "name in every reading; one without: the stream readings compare local "
                         "names, the simple reader and the DOM qualified names."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("attribute") },
          QStringLiteral("NAME"),
          QStringLiteral("Compare this attribute (repeatable; default TEXT)."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("all") },
          QString(),
          QStringLiteral("Every attribute of every element, one row per attribute (narrowed by "
                         "--element and --attribute where given)."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("format") },
          QStringLiteral("FORMAT"),
          formatDescription(),
          QString(),
          OptionValue::Choice,
          allFormatNames() },
        { { QStringLiteral("layout") },
          QStringLiteral("LAYOUT"),
          QStringLiteral("The table's layout: table (a line per row), records (a block per row, "
                         "values whole) or auto (default: the table where every row shows its "
                         "differences in the width, else records)."),
          QStringLiteral("auto"),
          OptionValue::Choice,
          namesOf(layoutNames()) },
        { { QStringLiteral("check") },
          QString(),
          QStringLiteral("Report literal line breaks and tabs in the chosen attribute values as "
                         "FILE:LINE:COLUMN: warning: ..."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("fix") },
          QString(),
          QStringLiteral("Write the document with those breaks as references, to standard output "
                         "(one file only), or over the files with --in-place."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("lsp") },
          QString(),
          QStringLiteral("Run as a language server (LSP 3.17) on standard input and output, for "
                         "an editor; takes no FILE."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("diff") },
          QString(),
          QStringLiteral("The fixes of --fix as a unified diff on standard output, which git "
                         "apply and patch -p1 apply in the working folder; writes no file, takes "
                         "folders, and exits with 1 where there is something to fix."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("in-place") },
          QString(),
          QStringLiteral("With --fix: replace each file atomically, keeping its owner, group, "
                         "mode, ACL and extended attributes. Refuses anything but a regular file "
                         "with one link."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("ignore-element") },
          QStringLiteral("NAME"),
          QStringLiteral(
                  "Leave out elements of this name (repeatable); with --port, in both builds."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("ignore-attribute") },
          QStringLiteral("NAME"),
          QStringLiteral(
                  "With --check, --fix, --lsp and --port: leave out attributes of this name, "
                  "such as SVG's d or points (repeatable)."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("include") },
          QStringLiteral("GLOB"),
          QStringLiteral("In folders, take the files matching this glob instead of the "
                         "XML-family extensions (repeatable)."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("exclude") },
          QStringLiteral("GLOB"),
          QStringLiteral("Leave out the files and folders matching this glob, in folders and "
                         "among the files named (repeatable)."),
          QString(),
          OptionValue::Text,
          {} },
        { { QStringLiteral("no-ignore") },
          QString(),
          QStringLiteral("In folders, take the files that git ignores too (.gitignore, "
                         ".git/info/exclude, the user's excludes file)."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("verbose") },
          QString(),
          QStringLiteral("With --check and --fix: say which files are skipped as not XML (a "
                         "TypeScript .ts file)."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("jobs") },
          QStringLiteral("N"),
          QStringLiteral("Check or fix N files at a time (default: the number of cores)."),
          QString(),
          OptionValue::Number,
          {} },
        { { QStringLiteral("select") },
          QStringLiteral("CODE"),
          QStringLiteral(
                  "With --check, --fix, --lsp and --port: report only this rule, a code such as "
                  "XLB004 or XLP001 or a name such as literal-tab (repeatable; the check's rules "
                  "and the port report's causes each keep their default where none of theirs "
                  "is named: every rule but XLB006)."),
          QString(),
          OptionValue::Choice,
          ruleCodes() },
        { { QStringLiteral("ignore") },
          QStringLiteral("CODE"),
          QStringLiteral("With --check, --fix, --lsp and --port: leave this rule out "
                         "(repeatable)."),
          QString(),
          OptionValue::Choice,
          ruleCodes() },
        { { QStringLiteral("explain") },
          QStringLiteral("CODE"),
          QStringLiteral("Print the page of the rule of this code or name (XLB001, "
                         "literal-line-feed, XLP001): what it finds, why, an example and its "
                         "fix."),
          QString(),
          OptionValue::Choice,
          ruleCodes() },
        { { QStringLiteral("statistics") },
          QString(),
          QStringLiteral("With --check (text or concise): how many findings of each rule, in "
                         "place of the findings."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("quiet") },
          QString(),
          QStringLiteral("With --check and --fix --in-place: nothing but errors (no warning, no "
                         "totals, no list of fixed files); the exit status stays."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("exit-zero") },
          QString(),
          QStringLiteral("With --check, --fix and --port: exit with 0 where something found, "
                         "fixed or differing would give 1 (an error still gives 2)."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("config") },
          QStringLiteral("FILE"),
          QStringLiteral(
                  "With --check, --fix, --lsp and --port: take the choices of this configuration "
                  "file "
                  "(default: the nearest .xmllinebreaks.ini from each document's folder "
                  "upward); the command line's options go over it."),
          QString(),
          OptionValue::File,
          {} },
        { { QStringLiteral("no-config") },
          QString(),
          QStringLiteral("With --check, --fix, --lsp and --port: read no configuration file."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("port") },
          QString(),
          QStringLiteral("Report what moving between Qt 5 and Qt 6 changes: every attribute of "
                         "every element (narrowed by --element and --attribute) read by this "
                         "build and by the other Qt's, each difference with its cause, as "
                         "FILE:LINE:COLUMN: note: ... (or --format json or table)."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("other-build") },
          QStringLiteral("PATH"),
          QStringLiteral("With --port: the other Qt's build of this command (default: beside "
                         "this one, as %1-qt5 or -qt6).")
                  .arg(QLatin1String(commandName)),
          QString(),
          OptionValue::File,
          {} },
        { { QStringLiteral("port-timeout") },
          QStringLiteral("SECONDS"),
          QStringLiteral("With --port: end a run of the other build that takes longer, and fail "
                         "its file (default: 600; 0: wait as long as it takes)."),
          QString(),
          OptionValue::Number,
          {} },
        { { QStringLiteral("width") },
          QStringLiteral("N"),
          QStringLiteral("The width in columns that the table, --port's table and --check's "
                         "source lines fit (default: COLUMNS, else the terminal's, else 80)."),
          QString(),
          OptionValue::Number,
          {} },
        { { QStringLiteral("color") },
          QStringLiteral("WHEN"),
          QStringLiteral("auto (default: on a terminal), always or never; never with NO_COLOR "
                         "set."),
          QStringLiteral("auto"),
          OptionValue::Choice,
          namesOf(colorNames()) },
    };
    return rows;
}

// The pointer leads into the static table, so the caller must not delete it and may keep it.
// Options the parser adds itself are not in that table: looking up "help" gives null.
const CommandLineOptionRow *findCommandLineOption(const QString &name)
{
    for (const CommandLineOptionRow &row : commandLineOptions()) {
        // Only the first name is compared, exactly and with case, so an alias further along in
        // names is not found. Every row needs at least one name, as constFirst() requires a list
        // that is not empty.
        if (row.names.constFirst() == name)
            return &row;
    }
    return nullptr;
}

// The value name decides how the option is parsed: QCommandLineOption takes an empty one to mean a
// flag. A row whose kind is Number or Text but whose value name is empty would thus accept no
// value.
QCommandLineOption toCommandLineOption(const CommandLineOptionRow &row)
{
    // The constructor wants the description before the value name, the reverse of their order in
    // the row. An empty default leaves the option without one, whereas --layout and --color yield
    // "auto" when not given.
    return QCommandLineOption(row.names, row.description, row.valueName, row.defaultValue);
}

// Kept apart from commandLineOptions() because setUpParser() adds every row of that table, and
// these names are already registered there by the parser's own calls.
QVector<CommandLineOptionRow> builtInOptions()
{
    // As QCommandLineParser::addHelpOption() and addVersionOption() name them (and -?, which
    // its help leaves out).
    return {
        { { QStringLiteral("help"), QStringLiteral("h") },
          QString(),
          QStringLiteral("Displays help on commandline options."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("help-all") },
          QString(),
          QStringLiteral("Displays help including Qt specific options."),
          QString(),
          OptionValue::None,
          {} },
        { { QStringLiteral("version"), QStringLiteral("v") },
          QString(),
          QStringLiteral("Displays version information."),
          QString(),
          OptionValue::None,
          {} },
    };
}

// One source for the texts of FILE, from which setUpParser() registers the argument. All three
// fields are strings filled by position: name, description, syntax.
PositionalArgument fileArgument()
{
    return { QStringLiteral("FILE"), QStringLiteral("The documents; - reads standard input."),
             QStringLiteral("FILE...") };
}

// Meant to run once on a fresh parser, before it parses anything. QCommandLineParser refuses an
// option whose name is already taken, and help and version come first, so a row of the table must
// not reuse their names, short forms such as h and v included.
void setUpParser(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    for (const CommandLineOptionRow &row : commandLineOptions())
        parser.addOption(toCommandLineOption(row));
    const PositionalArgument file = fileArgument();
    parser.addPositionalArgument(file.name, file.description, file.syntax);
}

// The references come from the lint's rules, so that the help says what --fix writes.
QStringList descriptionParagraphs()
{
    // The line breaks are part of the texts and nothing wraps these paragraphs later, so a changed
    // wording has to be broken again by hand. Only the second goes through arg(); its two markers
    // take the references for a line feed and for a tab.
    return {
        QStringLiteral("Lays the readings of XML documents side by side: the four readings of "
                       "xmllinebreaks\n"
                       "(preprocessed text, &#10; replacement, plain QXmlStreamReader, "
                       "QXmlSimpleReader)\n"
                       "and Qt's DOM. Values show a line feed as \\n, a carriage return as \\r, "
                       "a tab as \\t."),
        QStringLiteral("--check reports every literal line feed, carriage return or tab in an "
                       "attribute\n"
                       "value (every attribute of every element unless --element or --attribute "
                       "narrow\n"
                       "it), which conforming readers turn into a space. --fix writes them as "
                       "references\n"
                       "instead: LF, CR LF and a lone CR as %1, a tab as %2. A FILE that is a "
                       "folder\n"
                       "is walked down for XML-family files (.xml, .svg, .ui, .ts, ...), folders "
                       "starting\n"
                       "with a dot left out.")
                .arg(replacementText(Rule::LiteralLineFeed), replacementText(Rule::LiteralTab)),
        QStringLiteral("--port reads each file with this build and with the other Qt's (Qt 5 or "
                       "6), and\n"
                       "reports every difference between them, reader by reader, with its cause."),
        QStringLiteral("--lsp serves the check, its fixes and the readings of the attribute "
                       "under the\n"
                       "cursor to an editor, as a language server on standard input and output."),
    };
}

// The exit statuses come from their table at each call, so the help follows a change there. Their
// sentence has no fixed length, which is why it alone is passed through brokenIntoLines().
QString helpDescription()
{
    QStringList statuses;
    // The number goes in first and cannot bring in a marker of its own, so the second arg() finds
    // just the one left for the meaning. Status 0 becomes "0 success (...)".
    for (const ExitStatusRow &row : exitStatuses())
        statuses.append(QStringLiteral("%1 %2").arg(row.status).arg(row.meaning));
    // The position counts from the end: four paragraphs give index 3, and the old last one moves
    // to index 4. The list must therefore not be empty, and a paragraph added after the language
    // server's would change where the statuses land.
    QStringList paragraphs = descriptionParagraphs();
    // Before the language server's paragraph, the last.
    paragraphs.insert(
            paragraphs.size() - 1,
            brokenIntoLines(
                    QStringLiteral("Exit status: %1.").arg(statuses.join(QLatin1String("; "))),
                    81));
    return paragraphs.join(QLatin1String("\n\n"));
}

// The meanings are joined with "; " into a single sentence, so each is worded as a fragment
// without a capital or a full stop, and a semicolon inside one would read as the start of the next
// status.
const QVector<ExitStatusRow> &exitStatuses()
{
    static const QVector<ExitStatusRow> rows {
        { 0, QStringLiteral("success (--check: nothing found, --fix: nothing to fix)") },
        { 1,
          QStringLiteral("--check found something, --fix fixed something, --port found a "
                         "difference") },
        { 2,
          QStringLiteral("a usage error, a file that cannot be read, replaced or (with --check "
                         "and --fix) parsed, or output that cannot be written (the other files "
                         "are still read)") },
    };
    return rows;
}

// The values offered for --layout come from here, but the option's description spells the layouts
// out in prose, so a new entry needs a change there too. The row's default, "auto", has to remain
// one of these names.
const QVector<LayoutName> &layoutNames()
{
    static const QVector<LayoutName> names {
        { QLatin1String("auto"), TableLayout::Auto },
        { QLatin1String("table"), TableLayout::Table },
        { QLatin1String("records"), TableLayout::Records },
    };
    return names;
}

// As with the layouts, the description of --color is written by hand and its default "auto" must
// stay in this table.
const QVector<ColorName> &colorNames()
{
    static const QVector<ColorName> names {
        { QLatin1String("auto"), ColorChoice::Auto },
        { QLatin1String("always"), ColorChoice::Always },
        { QLatin1String("never"), ColorChoice::Never },
    };
    return names;
}

QStringList checkFormatNames()
{
    return namesOf(checkFormats());
}

QStringList outputFormatNames(OutputMode mode)
{
    QStringList names;
    for (const OutputFormatInfo &format : outputFormats()) {
        // A format's modes are a set of flags, so one format can be listed for several modes, and
        // one without the asked mode is passed over. The table's order is kept, which
        // listedWithDefault() relies on to find the default.
        if (format.modes.testFlag(mode))
            names.append(format.name);
    }
    return names;
}

QStringList allFormatNames()
{
    QStringList names = outputFormatNames(OutputMode::Comparison) + checkFormatNames()
            + outputFormatNames(OutputMode::Port);
    // Keeps the first occurrence of each name, so the comparison's order leads: a, b for the
    // comparison, b, c for the check and a for --port become a, b, c.
    names.removeDuplicates();
    return names;
}

// Serves --select, --ignore and --explain alike. The order is that of the two tables, the lint's
// rules before the port rules; nothing is sorted here, so the tables themselves must be in order.
QStringList ruleCodes()
{
    QStringList codes;
    for (const RuleInfo &rule : ruleTable)
        codes.append(rule.code);
    for (const PortRuleInfo &rule : allPortRules())
        codes.append(rule.code);
    return codes;
}

QString listed(const QStringList &names)
{
    // Without this, a single name would come out as " or a", and an empty list would reach
    // constLast(), which needs an element. Here none gives an empty string and one gives the name
    // itself.
    if (names.size() < 2)
        return names.join(QString());
    // For a, b and c, mid() takes the first two, joined as "a, b", and the last is added after "
    // or ". Two names need no comma: "a or b".
    return names.mid(0, names.size() - 1).join(QLatin1String(", ")) + QLatin1String(" or ")
            + names.constLast();
}

} // namespace XmlLineBreaks
