#include "lint/lintcommand.h"

#include "lint/breakfinder.h"
#include "lint/documentbytes.h"
#include "lint/documentfix.h"
#include "lint/filereplacement.h"
#include "lint/fullwrite.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTextStream>

namespace XmlLineBreaks {

namespace {

const QLatin1String commandName("xmllinebreaks-compare");

void reportFileError(const QString &displayName, const QString &error, const LintReport &report)
{
    report.error(commandName + QLatin1String(": ") + displayName + QLatin1String(": ") + error
                 + QLatin1Char('\n'));
}

// The file's bytes, read once: the finder works on them in place.
bool readWhole(const QString &path, const QString &displayName, QByteArray &bytes,
               const LintReport &report)
{
    QFile file(path);
    QString error;
    // Unbuffered: read whole, in place, the bytes need no buffer on their way.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        error = file.errorString();
    else
        readDocumentBytes(file, bytes, error);
    if (!error.isEmpty())
        reportFileError(displayName, error, report);
    return error.isEmpty();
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
        reportFileError(displayName, error.message(), report);
    }
}

// The search's error, the verification's refusal or the write's failure, said; false when
// there was none.
bool reportFixFailure(const DocumentFix &fix, const QString &displayName, const QIODevice &output,
                      const LintReport &report)
{
    if (fix.search.failed)
        reportSearchError(fix.search.error, displayName, report);
    else if (fix.writeFailed)
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(output.errorString()),
                        report);
    else if (!fix.refusal.isEmpty())
        reportFileError(displayName, QStringLiteral("not fixed: %1").arg(fix.refusal), report);
    else
        return false;
    return true;
}

LintOutcome fixInPlace(const QString &path, const QString &displayName,
                       const ReadingSelection &selection, const LintReport &report)
{
    FileReplacement replacement(QFile::encodeName(path));
    QByteArray bytes;
    QString error;
    if (!replacement.openOriginal() || !readDocumentBytes(replacement.original(), bytes, error)) {
        reportFileError(displayName, error.isEmpty() ? replacement.errorString() : error, report);
        return LintOutcome::Error;
    }
    // The temporary file is made with the first fixed bytes: a file with nothing to fix keeps
    // its bytes and its time stamp. Only a verified document takes the original's place.
    bool begun = false;
    bool beginFailed = false;
    QIODevice &device = replacement.replacement();
    const DocumentFix fix = fixDocument(bytes, selection, [&](const char *data, qint64 size) {
        if (!begun) {
            begun = true;
            beginFailed = !replacement.begin();
        }
        return !beginFailed && writeFully(device, data, size);
    });
    if (beginFailed) {
        reportFileError(displayName, replacement.errorString(), report);
        return LintOutcome::Error;
    }
    if (reportFixFailure(fix, displayName, device, report))
        return LintOutcome::Error;
    if (fix.fixed == 0)
        return LintOutcome::Clean;
    if (!replacement.commit()) {
        reportFileError(displayName, replacement.errorString(), report);
        return LintOutcome::Error;
    }
    return LintOutcome::Found;
}

// The verified document, kept in a temporary file until the verification is done, onto out.
bool copyToOutput(QFile &kept, QIODevice &out)
{
    if (!kept.seek(0))
        return false;
    QByteArray chunk;
    while (!(chunk = kept.read(1 << 20)).isEmpty()) {
        if (!writeFully(out, chunk.constData(), chunk.size()))
            return false;
    }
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
    if (inPlace)
        return fixInPlace(path, displayName, selection, report);
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;

    // Kept aside as it is made: nothing reaches the output that the verification refuses.
    QTemporaryFile kept;
    if (!kept.open()) {
        reportFileError(displayName,
                        QStringLiteral("cannot write a temporary file: %1").arg(kept.errorString()),
                        report);
        return LintOutcome::Error;
    }
    const DocumentFix fix = fixDocument(bytes, selection, [&kept](const char *data, qint64 size) {
        return writeFully(kept, data, size);
    });
    if (reportFixFailure(fix, displayName, kept, report))
        return LintOutcome::Error;
    const bool written = fix.fixed == 0 ? writeFully(out, bytes.constData(), bytes.size())
                                        : copyToOutput(kept, out);
    if (!written) {
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(out.errorString()),
                        report);
        return LintOutcome::Error;
    }
    return fix.fixed == 0 ? LintOutcome::Clean : LintOutcome::Found;
}

} // namespace XmlLineBreaks
