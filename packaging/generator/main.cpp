#include "generator/completions.h"
#include "generator/manpage.h"

#include "cli/commandlineoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

// Writes the command's manual page and its shells' completions, from its tables, for the
// build to install: xmllinebreaks-compare-docs --version V --man FILE --bash FILE --zsh FILE
// --fish FILE. Each file is written whole or not at all.

namespace XmlLineBreaks {
namespace {

bool writeFile(const QString &path, const QString &text, QTextStream &err)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        err << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

// Every option the page names (as roff writes it, \-\-name) is one the command takes, so that a
// hand-written sentence of the page cannot name one that is gone.
QStringList unknownOptions(const QString &page)
{
    QStringList unknown;
    static const QRegularExpression option(QStringLiteral("\\\\-\\\\-((?:[a-z]|\\\\-)+)"));
    auto matches = option.globalMatch(page);
    while (matches.hasNext()) {
        QString name = matches.next().captured(1);
        name.replace(QLatin1String("\\-"), QLatin1String("-"));
        bool known = false;
        for (const CommandLineOptionRow &row : builtInOptions() + commandLineOptions())
            known = known || row.names.contains(name);
        if (!known && !unknown.contains(name))
            unknown.append(name);
    }
    return unknown;
}

} // namespace
} // namespace XmlLineBreaks

int main(int argc, char *argv[])
{
    using namespace XmlLineBreaks;
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The version."),
                                     QStringLiteral("VERSION"));
    const QCommandLineOption man(QStringLiteral("man"), QStringLiteral("The manual page."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption bash(QStringLiteral("bash"), QStringLiteral("bash's completion."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption zsh(QStringLiteral("zsh"), QStringLiteral("zsh's completion."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption fish(QStringLiteral("fish"), QStringLiteral("fish's completion."),
                                  QStringLiteral("FILE"));
    parser.addOptions({ version, man, bash, zsh, fish });
    parser.process(application);

    const QString page = manPage(parser.value(version));
    const QStringList unknown = unknownOptions(page);
    if (!unknown.isEmpty()) {
        err << "the manual page names options the command does not take: --"
            << unknown.join(QLatin1String(", --")) << '\n';
        return 1;
    }
    bool written = true;
    if (parser.isSet(man))
        written = writeFile(parser.value(man), page, err) && written;
    if (parser.isSet(bash))
        written = writeFile(parser.value(bash), bashCompletion(), err) && written;
    if (parser.isSet(zsh))
        written = writeFile(parser.value(zsh), zshCompletion(), err) && written;
    if (parser.isSet(fish))
        written = writeFile(parser.value(fish), fishCompletion(), err) && written;
    return written ? 0 : 1;
}
