/*
 * Builds the completion scripts for bash, zsh and fish as strings from one list of option rows, so
 * that all three offer the same options. Each builder walks the rows, turns the kind of value a
 * row takes into its shell's way of completing it, and puts the collected pieces into a fixed
 * script. Value lists and descriptions are quoted by the rules of the shell that will read them.
 */
#include "generator/completions.h"

#include "generator/commandnames.h"

#include "cli/commandlineoptions.h"
#include "core/commandname.h"

#include <QStringList>

namespace XmlLineBreaks {

namespace {

QVector<CommandLineOptionRow> everyOption()
{
    return builtInOptions() + commandLineOptions();
}

// One letter takes one dash, a longer name two: h gives -h, format gives --format.
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name;
}

QStringList dashedNames(const CommandLineOptionRow &row)
{
    QStringList names;
    for (const QString &name : row.names)
        names.append(dashed(name));
    return names;
}

// Inside single quotes of a POSIX shell: a quote ends them, is written escaped, and opens them
// again.
QString shellQuoted(const QString &text)
{
    // it's comes out as 'it'\''s', three pieces that the shell joins into one word.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Inside single quotes of fish, where a backslash escapes a quote and itself.
QString fishQuoted(const QString &text)
{
    // Backslashes go first: done after the quotes, this step would double the backslashes that
    // escape them.
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Inside the brackets of an _arguments description, itself in single quotes.
QString zshDescription(const QString &text)
{
    // Backslashes go first here too, as the later steps add their own. A bare ] would end the
    // description early. Single quotes are left to shellQuoted(), which zshCompletion() applies to
    // the whole spec.
    QString escaped = firstSentence(text);
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('['), QLatin1String("\\["));
    escaped.replace(QLatin1Char(']'), QLatin1String("\\]"));
    escaped.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return escaped;
}

} // namespace

QString bashCompletion()
{
    const QStringList names = installedCommandNames();
    QStringList flags;
    QString valueCases;
    QStringList otherValues; // text and numbers: nothing to offer
    for (const CommandLineOptionRow &row : everyOption()) {
        // Names joined by | form one case pattern, so -f|--format) would serve both spellings.
        const QString pattern = dashedNames(row).join(QLatin1Char('|'));
        flags += dashedNames(row);
        switch (row.value) {
        case OptionValue::None:
            break;
        case OptionValue::Choice:
            // compgen -W splits its list at spaces, so the closed set goes in as one quoted word;
            // mapfile puts each line that compgen prints into COMPREPLY.
            valueCases +=
                    QStringLiteral("    %1)\n"
                                   "        mapfile -t COMPREPLY < <(compgen -W %2 -- \"$cur\")\n"
                                   "        return\n"
                                   "        ;;\n")
                            .arg(pattern, shellQuoted(row.values.join(QLatin1Char(' '))));
            break;
        case OptionValue::File:
            valueCases += QStringLiteral("    %1)\n"
                                         "        _xmllinebreaks_compare_files\n"
                                         "        return\n"
                                         "        ;;\n")
                                  .arg(pattern);
            break;
        case OptionValue::Text:
        case OptionValue::Number:
            otherValues.append(pattern);
            break;
        }
    }
    // One shared branch returns with COMPREPLY still empty, so that no file names are offered
    // where text or a number is due. Without such options it is left out, since a branch with an
    // empty pattern is a bash syntax error.
    if (!otherValues.isEmpty())
        valueCases += QStringLiteral("    %1)\n        return\n        ;;\n")
                              .arg(otherValues.join(QLatin1Char('|')));

    // One arg() call takes all four texts and does not look for place markers in what it inserts,
    // so a percent sign in a value list stays. In the script, --format=js arrives as the words
    // --format, = and js: the word before js is =, so prev moves one further back, to --format.
    return QStringLiteral("# bash completion for %1, made from its option table when it is built.\n"
                          "\n"
                          "_xmllinebreaks_compare_files()\n"
                          "{\n"
                          "    compopt -o filenames 2>/dev/null\n"
                          "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                          "}\n"
                          "\n"
                          "_xmllinebreaks_compare()\n"
                          "{\n"
                          "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
                          "    COMPREPLY=()\n"
                          "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
                          "    # --option=value: bash splits it at the = into three words.\n"
                          "    if [[ $cur == = ]]; then\n"
                          "        cur=\n"
                          "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
                          "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
                          "    fi\n"
                          "    case $prev in\n"
                          "%2"
                          "    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        mapfile -t COMPREPLY < <(compgen -W %3 -- \"$cur\")\n"
                          "        return\n"
                          "    fi\n"
                          "    _xmllinebreaks_compare_files\n"
                          "}\n"
                          "\n"
                          "complete -F _xmllinebreaks_compare %4\n")
            .arg(QLatin1String(commandName), valueCases, shellQuoted(flags.join(QLatin1Char(' '))),
                 names.join(QLatin1Char(' ')));
}

// Collects one quoted _arguments spec for each name, not for each row, then joins them into a
// single command continued over several lines.
QString zshCompletion()
{
    QStringList specs;
    for (const CommandLineOptionRow &row : everyOption()) {
        const QStringList names = dashedNames(row);
        QString spec;
        QString argument;
        switch (row.value) {
        case OptionValue::None:
            break;
        case OptionValue::Choice:
            argument = QStringLiteral(":%1:(%2)")
                               .arg(row.valueName, row.values.join(QLatin1Char(' ')));
            break;
        case OptionValue::File:
            argument = QStringLiteral(":%1:_files").arg(row.valueName);
            break;
        case OptionValue::Text:
        case OptionValue::Number:
            // The lone space is an action that offers nothing, yet the value is still expected.
            argument = QStringLiteral(":%1: ").arg(row.valueName);
            break;
        }
        // A value may follow as the next word or after an =; an option with a value may be
        // given again.
        const QString repeat = row.value == OptionValue::None ? QString() : QStringLiteral("*");
        // Only long names get the =: a value V of a or b gives *--name=[text]:V:(a b) for a long
        // name and *-n[text]:V:(a b) for a short one.
        const QString equals = row.value == OptionValue::None ? QString() : QStringLiteral("=");
        for (const QString &name : names) {
            const QString suffix = name.startsWith(QLatin1String("--")) ? equals : QString();
            specs.append(QStringLiteral("    %1\n")
                                 .arg(shellQuoted(repeat + name + suffix + QLatin1Char('[')
                                                  + zshDescription(row.description)
                                                  + QLatin1Char(']') + argument)));
        }
    }
    const PositionalArgument file = fileArgument();
    // The leading * makes this spec cover all the words that are not options, however many files
    // are given.
    specs.append(QStringLiteral("    %1\n")
                         .arg(shellQuoted(QStringLiteral("*:%1:_files").arg(file.name))));
    QString arguments;
    // Each spec ends in a line feed, which is chopped off so that a backslash can stand before it.
    // The last gets none, or the command would run on into whatever follows it.
    for (int i = 0; i < specs.size(); ++i)
        arguments += specs.at(i).chopped(1)
                + (i + 1 < specs.size() ? QLatin1String(" \\\n") : QLatin1String("\n"));
    // compinit looks for #compdef on the first line of a file, so nothing may be put above it.
    return QStringLiteral("#compdef %1\n"
                          "# zsh completion for %2, made from its option table when it is built.\n"
                          "\n"
                          "_arguments -s -S \\\n"
                          "%3")
            .arg(installedCommandNames().join(QLatin1Char(' ')), QLatin1String(commandName),
                 arguments);
}

QString fishCompletion()
{
    QString lines;
    for (const CommandLineOptionRow &row : everyOption()) {
        QString line = QStringLiteral("    complete -c $command");
        // All names of a row share one complete line: f and format give -s f -l format.
        for (const QString &name : row.names)
            line += (name.size() == 1 ? QLatin1String(" -s ") : QLatin1String(" -l ")) + name;
        switch (row.value) {
        case OptionValue::None:
            break;
        case OptionValue::Choice:
            // -x asks for a value and keeps file names out; -a gives the words to offer instead. A
            // file option has -r -F below, which asks for a value and does offer files.
            line += QStringLiteral(" -x -a %1").arg(fishQuoted(row.values.join(QLatin1Char(' '))));
            break;
        case OptionValue::File:
            line += QStringLiteral(" -r -F");
            break;
        case OptionValue::Text:
        case OptionValue::Number:
            line += QStringLiteral(" -x");
            break;
        }
        line += QStringLiteral(" -d %1\n").arg(fishQuoted(firstSentence(row.description)));
        lines += line;
    }
    // The loop runs the same lines for each installed name, which is why they say $command.
    return QStringLiteral("# fish completion for %1, made from its option table when it is built.\n"
                          "# FILE completes as file names, fish's default.\n"
                          "\n"
                          "for command in %2\n"
                          "%3"
                          "end\n")
            .arg(QLatin1String(commandName), installedCommandNames().join(QLatin1Char(' ')), lines);
}

} // namespace XmlLineBreaks
