#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

QStringList withoutDuplicates(QStringList names)
{
    names.removeDuplicates();
    return names;
}

} // namespace

ParsedCommandLine parseCommandLine(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Lays the readings of XML documents side by side: the four readings of xmllinebreaks\n"
            "(preprocessed text, &#10; replacement, plain QXmlStreamReader, QXmlSimpleReader)\n"
            "and Qt's DOM. Values show a line feed as \\n, a carriage return as \\r, a tab as "
            "\\t.\n"
            "\n"
            "--check reports every literal line feed, carriage return or tab in a chosen\n"
            "attribute value, which conforming readers turn into a space. --fix writes them as\n"
            "references instead: LF, CR LF and a lone CR as &#10;, a tab as &#9;.\n"
            "\n"
            "Exit status: 0 success (--check: nothing found, --fix: nothing to fix); 1 --check\n"
            "found something, --fix fixed something; 2 a usage error or a file that cannot be\n"
            "read (the other files are still compared)."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption elementOption(
            QStringLiteral("element"),
            QStringLiteral("Compare elements of this name (repeatable; default VALID_ELEMENT and "
                           "INVALID_ELEMENT). The stream readings compare local names, the simple "
                           "reader and the DOM qualified names."),
            QStringLiteral("NAME"));
    const QCommandLineOption attributeOption(
            QStringLiteral("attribute"),
            QStringLiteral("Compare this attribute (repeatable; default TEXT)."),
            QStringLiteral("NAME"));
    const QCommandLineOption allOption(
            QStringLiteral("all"),
            QStringLiteral("Every attribute of every element, one row per attribute (narrowed "
                           "by --element and --attribute where given)."));
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          QStringLiteral("table (default) or json."),
                                          QStringLiteral("FORMAT"), QStringLiteral("table"));
    const QCommandLineOption checkOption(
            QStringLiteral("check"),
            QStringLiteral("Report literal line breaks and tabs in the chosen attribute values "
                           "as FILE:LINE:COLUMN: warning: ..."));
    const QCommandLineOption fixOption(
            QStringLiteral("fix"),
            QStringLiteral("Write the document with those breaks as references, to standard "
                           "output (one file only), or over the files with --in-place."));
    const QCommandLineOption inPlaceOption(QStringLiteral("in-place"),
                                           QStringLiteral("With --fix: replace each file."));
    const QCommandLineOption colorOption(
            QStringLiteral("color"),
            QStringLiteral("auto (default: on a terminal), always or never; never with "
                           "NO_COLOR set."),
            QStringLiteral("WHEN"), QStringLiteral("auto"));
    parser.addOptions({ elementOption, attributeOption, allOption, formatOption, checkOption,
                        fixOption, inPlaceOption, colorOption });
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
    auto usage = [&parsed](const QString &message) {
        parsed.usageError = message;
        return parsed;
    };

    const QString format = parser.value(formatOption);
    if (format == QLatin1String("table"))
        options.format = OutputFormat::Table;
    else if (format == QLatin1String("json"))
        options.format = OutputFormat::Json;
    else
        return usage(QStringLiteral("unknown format '%1' (table or json)").arg(format));

    const QString color = parser.value(colorOption);
    if (color == QLatin1String("auto"))
        options.color = ColorChoice::Auto;
    else if (color == QLatin1String("always"))
        options.color = ColorChoice::Always;
    else if (color == QLatin1String("never"))
        options.color = ColorChoice::Never;
    else
        return usage(
                QStringLiteral("unknown colour choice '%1' (auto, always or never)").arg(color));

    if (parser.isSet(checkOption) && parser.isSet(fixOption))
        return usage(QStringLiteral("--check and --fix cannot be combined"));
    if (parser.isSet(checkOption))
        options.mode = CommandMode::Check;
    else if (parser.isSet(fixOption))
        options.mode = CommandMode::Fix;
    if ((parser.isSet(checkOption) || parser.isSet(fixOption)) && parser.isSet(formatOption))
        return usage(QStringLiteral("--format does not apply to --check or --fix"));
    options.inPlace = parser.isSet(inPlaceOption);
    if (options.inPlace && options.mode != CommandMode::Fix)
        return usage(QStringLiteral("--in-place needs --fix"));

    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return usage(QStringLiteral("no file given"));
    if (options.mode == CommandMode::Fix && !options.inPlace && options.files.size() != 1)
        return usage(QStringLiteral("--fix without --in-place takes exactly one file"));
    if (options.inPlace && options.files.contains(QStringLiteral("-")))
        return usage(QStringLiteral("--in-place cannot replace standard input"));

    ReadingSelection &selection = options.selection;
    const bool all = parser.isSet(allOption);
    if (parser.isSet(elementOption))
        selection.elementNames = withoutDuplicates(parser.values(elementOption));
    else
        selection.allElements = all;
    if (parser.isSet(attributeOption))
        selection.attributeNames = withoutDuplicates(parser.values(attributeOption));
    else
        selection.allAttributes = all;
    return parsed;
}
