/*
 * Settles the table's width and whether to colour, from the caller's choice, the environment and
 * standard output.
 */
#include "cli/terminal.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/ioctl.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

constexpr int defaultWidth = 80;

} // namespace

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

int outputWidth(int requested)
{
    if (requested > 0)
        return requested;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    // COLUMNS=abc leaves ok false and COLUMNS=0 fails the second test: both go on to the
    // terminal's size.
    if (ok && columns > 0)
        return columns;
    winsize size {};
    // A terminal may report 0 columns, which also falls to the default.
    if (isTerminal(stdout) && ioctl(fileno(stdout), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return defaultWidth;
}

bool useColor(ColorChoice choice)
{
    switch (choice) {
    case ColorChoice::Auto:
        // https://no-color.org: set and not empty. A dumb terminal shows escapes as they are.
        return qEnvironmentVariableIsEmpty("NO_COLOR")
                && qgetenv("TERM") != QByteArrayLiteral("dumb") && isTerminal(stdout);
    case ColorChoice::Always:
        return true;
    case ColorChoice::Never:
        return false;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

} // namespace XmlLineBreaks
