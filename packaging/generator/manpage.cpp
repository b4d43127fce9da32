/*
 * Builds the manual page as one string of roff, section by section, from the tables of options,
 * formats, rules and exit statuses, with some fixed text between. Small helpers each write one
 * macro and its text, and manPage() appends their results in the order in which the sections
 * print. Escaping happens once, in roffText() and the bold and italic helpers that call it, so it
 * matters which helper takes plain text and which takes finished roff.
 */
#include "generator/manpage.h"

#include "generator/commandnames.h"
#include "generator/roff.h"

#include "cli/commandlineoptions.h"
#include "cli/outputformats.h"
#include "core/commandname.h"
#include "lint/checkformats.h"
#include "lint/rules.h"

#include <QStringList>

namespace XmlLineBreaks {

namespace {

QString optionNames(const CommandLineOptionRow &row)
{
    // As --help lists them: the one-letter names first.
    QStringList shortNames;
    QStringList longNames;
    for (const QString &name : row.names) {
        if (name.size() == 1)
            shortNames.append(roffBold(QLatin1Char('-') + name));
        else
            longNames.append(roffBold(QLatin1String("--") + name));
    }
    // Names format and f with the value FORMAT give -f, --format FORMAT: names in bold, value in
    // italics, short names in front whatever the row's order.
    QString names = (shortNames + longNames).join(QLatin1String(", "));
    if (!row.valueName.isEmpty())
        names += QLatin1Char(' ') + roffItalic(row.valueName);
    return names;
}

// A term and its text, indented under it.
QString item(const QString &term, const QString &text)
{
    // The term must be finished roff on a single line, as .TP takes the next line for the tag. The
    // text must be plain: it is escaped here, and escaping it twice would print the font codes.
    return QLatin1String(".TP\n") + term + QLatin1Char('\n') + roffText(text) + QLatin1Char('\n');
}

QString section(const QString &name)
{
    // Unlike subsection(), this does not escape, so the name must hold nothing that roff reads
    // specially.
    return QLatin1String(".SH ") + name + QLatin1Char('\n');
}

QString subsection(const QString &name)
{
    return QLatin1String(".SS ") + roffText(name) + QLatin1Char('\n');
}

QString paragraph(const QString &text)
{
    return QLatin1String(".PP\n") + roffText(text) + QLatin1Char('\n');
}

QString outputFormatItems(OutputMode mode)
{
    QString items;
    for (const OutputFormatInfo &format : outputFormats()) {
        // A format with both modes set is listed under both headings.
        if (format.modes.testFlag(mode))
            items += item(roffBold(format.name), format.description);
    }
    return items;
}

QString checkFormatItems()
{
    QString items;
    for (const CheckFormat &format : checkFormats())
        items += item(roffBold(format.name), format.description);
    return items;
}

QString ruleItems()
{
    QString items;
    for (const RuleInfo &rule : ruleTable) {
        // The term joins two finished pieces, the code in bold and the name as it is; the
        // description and the help go in plain and become one paragraph in item().
        items += item(roffBold(rule.code) + QLatin1Char(' ') + roffText(rule.name),
                      QString(rule.shortDescription) + QLatin1Char(' ') + QString(rule.help));
    }
    return items;
}

// The configuration file, as the options that choose it tell: where the command has no such
// option it reads no such file, and the page says none.
QString configurationFile()
{
    // Each option is looked up before it is named: the generator's main() rejects a page that
    // names an option the tables lack, and then writes no file at all.
    const bool config = findCommandLineOption(QStringLiteral("config"));
    const bool noConfig = findCommandLineOption(QStringLiteral("no-config"));
    if (!config && !noConfig)
        return QString();
    QStringList choices;
    if (config)
        choices.append(QStringLiteral("--config names another file"));
    if (noConfig)
        choices.append(QStringLiteral("--no-config reads none"));
    // choices cannot be empty here, as the case of neither option has returned above. With both,
    // the sentence ends in "--config names another file, --no-config reads none."
    return QStringLiteral("The configuration file of --check and --fix: settings for the lint's "
                          "options, looked for in the folder of each document and then in each "
                          "folder above it, the nearest first. Options on the command line take "
                          "precedence over it; %1.")
            .arg(choices.join(QLatin1String(", ")));
}

struct Example
{
    const char *command; // after the command's name
    const char *what;
};

// The option check in the generator's main() reads these commands too, so an example must change
// along with any option it uses.
const Example examples[] = {
    { "document.xml", "The readings of the demo's elements and attribute side by side." },
    { "--all --format json document.xml",
      "Every attribute of every element, as one JSON document." },
    { "--check src",
      "Reports every literal line break and tab in the XML-family files under src." },
    { "--fix --in-place src", "Writes them as character references, replacing each file." },
    { "--check --format sarif . > results.sarif", "The findings as SARIF, for code scanning." },
    { "--port --format table form.ui",
      "What reading form.ui with Qt 6 instead of Qt 5 (or the other way) changes." },
};

} // namespace

QString manPage(const QString &version)
{
    const QString name = QLatin1String(commandName);
    const QStringList names = installedCommandNames();
    QString page;
    page += QStringLiteral(".\\\" The manual page of %1, made from its tables when it is built.\n")
                    .arg(name);
    // The quotes keep the program's name and version together as one argument; the empty pair
    // holds the place of the date.
    page += QStringLiteral(".TH %1 1 \"\" \"%2\" \"User Commands\"\n")
                    .arg(roffText(name.toUpper()),
                         roffText(QLatin1String("xmllinebreaks ") + version));

    // No hyphenation: the names and options are words to type.
    page += QLatin1String(".nh\n");
    page += section(QStringLiteral("NAME"));
    // The dash leaves roffText() as \-, by which indexers such as mandb tell the names from the
    // summary.
    page += roffText(names.join(QLatin1String(", "))
                     + QLatin1String(" - the readings of XML documents side by side, and the "
                                     "check and fix of literal line breaks in attribute values"))
            + QLatin1Char('\n');

    page += section(QStringLiteral("SYNOPSIS"));
    const PositionalArgument file = fileArgument();
    page += roffBold(name) + QStringLiteral(" [") + roffItalic(QStringLiteral("OPTION"))
            + QStringLiteral("]... ") + roffItalic(file.syntax) + QLatin1Char('\n');
    // .br starts the second form on a line of its own; without it roff would fill both into one.
    page += QLatin1String(".br\n") + roffBold(name) + QLatin1Char(' ')
            + roffBold(QStringLiteral("--lsp")) + QStringLiteral(" [")
            + roffItalic(QStringLiteral("OPTION")) + QStringLiteral("]...\n");

    page += section(QStringLiteral("DESCRIPTION"));
    for (const QString &text : descriptionParagraphs())
        page += paragraph(text);
    // Positions 1 and 2 are the -qt5 and -qt6 names, so this relies on the order in which
    // installedCommandNames() lists them.
    page += paragraph(QStringLiteral("%1 is built against Qt 5 and %2 against Qt 6; %3 is the Qt 5 "
                                     "build. Each finds the other beside itself for --port.")
                              .arg(names.at(1), names.at(2), name));
    // Both texts go in by one arg() call, so a percent sign in the name is not taken for a place
    // marker.
    page += paragraph(QStringLiteral("%1: %2").arg(file.name, file.description));
    page += subsection(QStringLiteral("Formats of the comparison"));
    page += outputFormatItems(OutputMode::Comparison);
    page += subsection(QStringLiteral("Formats of --check"));
    page += checkFormatItems();
    page += subsection(QStringLiteral("Formats of --port"));
    page += outputFormatItems(OutputMode::Port);
    page += subsection(QStringLiteral("Rules of --check"));
    page += ruleItems();

    page += section(QStringLiteral("OPTIONS"));
    // The same rows in the same order as in the completions, built-in options first.
    for (const CommandLineOptionRow &row : builtInOptions() + commandLineOptions())
        page += item(optionNames(row), row.description);

    page += section(QStringLiteral("EXIT STATUS"));
    for (const ExitStatusRow &row : exitStatuses())
        page += item(roffBold(QString::number(row.status)), row.meaning);

    page += section(QStringLiteral("ENVIRONMENT"));
    page += item(roffBold(QStringLiteral("NO_COLOR")),
                 QStringLiteral("Set and not empty: no colour unless --color always asks for "
                                "it."));
    page += item(roffBold(QStringLiteral("TERM")),
                 QStringLiteral("dumb: no colour unless --color always asks for it."));
    page += item(roffBold(QStringLiteral("COLUMNS")),
                 QStringLiteral("The width the table is fitted to, in terminal columns; without "
                                "it, the terminal's width, or 80 where the output is no "
                                "terminal."));

    page += section(QStringLiteral("FILES"));
    // Empty when the command has neither configuration option; the entry is then left out rather
    // than printed without text.
    const QString configuration = configurationFile();
    if (!configuration.isEmpty())
        page += item(roffBold(QStringLiteral(".xmllinebreaks.ini")), configuration);
    page += item(roffBold(QStringLiteral("/usr/share/doc/%1/").arg(name)),
                 QStringLiteral("The documentation: README.md, and the pages of docs/, among "
                                "them pre-commit.md, the hooks for pre-commit."));

    page += section(QStringLiteral("EXAMPLES"));
    for (const Example &example : examples) {
        // Name and command are escaped together: --fix becomes \-\-fix, the form that
        // unknownOptions() searches the page for.
        page += item(roffBold(name + QLatin1Char(' ') + QLatin1String(example.command)),
                     QLatin1String(example.what));
    }

    page += section(QStringLiteral("SEE ALSO"));
    page += roffText(QStringLiteral("README.md and the pages of docs/ in /usr/share/doc/%1, and "
                                    "pre-commit's own documentation, https://pre-commit.com.")
                             .arg(name))
            + QLatin1Char('\n');
    return page;
}

} // namespace XmlLineBreaks
