#include "lintcommand.h"

#include "breakfinder.h"
#include "fixverification.h"
#include "safeedits.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QLatin1String commandName("xmllinebreaks-compare");

QString errorLine(const QString &displayName, const QString &what)
{
    return commandName + QLatin1String(": ") + displayName + QLatin1String(": ") + what
            + QLatin1Char('\n');
}

// The file's bytes, read once: the finder works on them in place.
bool readWhole(const QString &path, const QString &displayName, QByteArray &bytes,
               const LintReport &report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.error(errorLine(displayName, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        report.error(errorLine(displayName, file.errorString()));
        return false;
    }
    return true;
}

// The reader's message at the reader's own line and column, in the form editors read.
void reportSearchError(const Diagnostic &error, const QString &displayName,
                       const LintReport &report)
{
    if (report.failed)
        report.failed(error);
    if (error.lineNumber > 0) {
        report.error(QStringLiteral("%1:%2:%3: %4: %5\n")
                             .arg(displayName)
                             .arg(error.lineNumber)
                             .arg(error.columnNumber)
                             .arg(severityName(error.severity()), error.message()));
    } else {
        report.error(errorLine(displayName, error.message()));
    }
}

// Every finding in the document, or false (with the error written) when it does not read.
bool findAll(const QByteArray &bytes, const ReadingSelection &selection, bool withPositions,
             const QString &displayName, const LintReport &report, QVector<Diagnostic> &found,
             DocumentEncoding &encoding)
{
    const BreakSearch search =
            findLiteralBreaks(bytes, selection, { withPositions, true },
                              [&found](const Diagnostic &diagnostic) { found.append(diagnostic); });
    if (search.failed) {
        reportSearchError(search.error, displayName, report);
        return false;
    }
    encoding = search.encoding;
    return true;
}

bool replaceFile(const QString &path, const QString &displayName, const QByteArray &fixed,
                 const LintReport &report)
{
    QSaveFile file(path);
    const auto fail = [&] {
        report.error(errorLine(displayName, QLatin1String("cannot write: ") + file.errorString()));
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // The temporary file takes the original's permissions before it replaces it; those of
    // "the current user" are only another view of one of the three.
    const QFileDevice::Permissions userView =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (!file.setPermissions(QFileInfo(path).permissions() & ~userView))
        return fail();
    if (file.write(fixed) != fixed.size())
        return fail();
    if (!file.commit())
        return fail();
    return true;
}

// Error lines on a text stream.
LintReport streamReport(QTextStream &err)
{
    LintReport report;
    report.error = [&err](const QString &line) { err << line; };
    return report;
}

} // namespace

LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, const LintReport &report)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;
    // Each finding goes out as it is found: none is held.
    bool foundAny = false;
    const BreakSearch search =
            findLiteralBreaks(bytes, selection, { true, true }, [&](const Diagnostic &diagnostic) {
                foundAny = true;
                report.found(diagnostic);
            });
    if (search.failed) {
        reportSearchError(search.error, displayName, report);
        return LintOutcome::Error;
    }
    return foundAny ? LintOutcome::Found : LintOutcome::Clean;
}

LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, QTextStream &out,
                               QTextStream &err)
{
    LintReport report = streamReport(err);
    report.found = [&](const Diagnostic &diagnostic) {
        out << displayName << ':' << diagnostic.lineNumber << ':' << diagnostic.columnNumber << ": "
            << severityName(diagnostic.severity()) << ": " << diagnostic.message() << '\n';
    };
    return checkLiteralBreaks(path, displayName, selection, report);
}

LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             QTextStream &err)
{
    return fixLiteralBreaks(path, displayName, selection, inPlace, out, streamReport(err));
}

LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             const LintReport &report)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;
    QVector<Diagnostic> found;
    DocumentEncoding encoding;
    if (!findAll(bytes, selection, false, displayName, report, found, encoding))
        return LintOutcome::Error;

    QByteArray fixed;
    if (!found.isEmpty()) {
        fixed = applySafeEdits(bytes, found);
        const QString refusal = verifyFix(bytes, fixed, found, encoding, selection);
        if (!refusal.isEmpty()) {
            report.error(errorLine(displayName, QLatin1String("not fixed: ") + refusal));
            return LintOutcome::Error;
        }
    }

    if (inPlace) {
        // A file with nothing to fix keeps its bytes and its time stamp.
        if (!found.isEmpty() && !replaceFile(path, displayName, fixed, report))
            return LintOutcome::Error;
    } else {
        const QByteArray &document = found.isEmpty() ? bytes : fixed;
        if (out.write(document) != document.size()) {
            report.error(
                    errorLine(displayName, QLatin1String("cannot write: ") + out.errorString()));
            return LintOutcome::Error;
        }
    }
    return found.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}
