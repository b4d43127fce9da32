#include "lintcommand.h"

#include "breakfinder.h"
#include "documentbytes.h"
#include "documentfix.h"
#include "filereplacement.h"
#include "fullwrite.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTextStream>

namespace {

const QLatin1String commandName("xmllinebreaks-compare");

void reportFileError(const QString &displayName, const QString &error, QTextStream &err)
{
    err << commandName << ": " << displayName << ": " << error << '\n';
}

bool readWhole(const QString &path, const QString &displayName, QByteArray &bytes, QTextStream &err)
{
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else
        readDocumentBytes(file, bytes, error);
    if (!error.isEmpty())
        reportFileError(displayName, error, err);
    return error.isEmpty();
}

// The reader's message at the reader's own line and column, in the form editors read.
void reportSearchError(const Diagnostic &error, const QString &displayName, QTextStream &err)
{
    if (error.lineNumber > 0) {
        err << displayName << ':' << error.lineNumber << ':' << error.columnNumber << ": "
            << severityName(error.severity()) << ": " << error.message() << '\n';
    } else {
        reportFileError(displayName, error.message(), err);
    }
}

// Every finding in the document (for the fix, those it fixes), or false (with the error
// written) when it does not read.
bool findAll(const QByteArray &bytes, const ReadingSelection &selection, bool forFix,
             const QString &displayName, QTextStream &err, QVector<Diagnostic> &found,
             DocumentEncoding &encoding)
{
    const BreakSearch search = findLiteralBreaks(bytes, selection, { !forFix, true },
                                                 [&found, forFix](Diagnostic &&diagnostic) {
                                                     if (!forFix || diagnostic.hasSafeFix())
                                                         found.append(std::move(diagnostic));
                                                 });
    if (search.failed) {
        reportSearchError(search.error, displayName, err);
        return false;
    }
    encoding = search.encoding;
    return true;
}

// The search's error, the verification's refusal or the write's failure, said; false when
// there was none.
bool reportFixFailure(const DocumentFix &fix, const QString &displayName, const QIODevice &output,
                      QTextStream &err)
{
    if (fix.search.failed)
        reportSearchError(fix.search.error, displayName, err);
    else if (fix.writeFailed)
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(output.errorString()),
                        err);
    else if (!fix.refusal.isEmpty())
        reportFileError(displayName, QStringLiteral("not fixed: %1").arg(fix.refusal), err);
    else
        return false;
    return true;
}

LintOutcome fixInPlace(const QString &path, const QString &displayName,
                       const ReadingSelection &selection, QTextStream &err)
{
    FileReplacement replacement(QFile::encodeName(path));
    QByteArray bytes;
    QString error;
    if (!replacement.openOriginal() || !readDocumentBytes(replacement.original(), bytes, error)) {
        reportFileError(displayName, error.isEmpty() ? replacement.errorString() : error, err);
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
        reportFileError(displayName, replacement.errorString(), err);
        return LintOutcome::Error;
    }
    if (reportFixFailure(fix, displayName, device, err))
        return LintOutcome::Error;
    if (fix.fixed == 0)
        return LintOutcome::Clean;
    if (!replacement.commit()) {
        reportFileError(displayName, replacement.errorString(), err);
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

} // namespace

LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, QTextStream &out,
                               QTextStream &err)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, err))
        return LintOutcome::Error;
    QVector<Diagnostic> found;
    DocumentEncoding encoding;
    if (!findAll(bytes, selection, false, displayName, err, found, encoding))
        return LintOutcome::Error;
    for (const Diagnostic &diagnostic : qAsConst(found)) {
        out << displayName << ':' << diagnostic.lineNumber << ':' << diagnostic.columnNumber << ": "
            << severityName(diagnostic.severity()) << ": " << diagnostic.message() << '\n';
    }
    return found.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}

LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             QTextStream &err)
{
    if (inPlace)
        return fixInPlace(path, displayName, selection, err);
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, err))
        return LintOutcome::Error;

    // Kept aside as it is made: nothing reaches the output that the verification refuses.
    QTemporaryFile kept;
    if (!kept.open()) {
        reportFileError(displayName,
                        QStringLiteral("cannot write a temporary file: %1").arg(kept.errorString()),
                        err);
        return LintOutcome::Error;
    }
    const DocumentFix fix = fixDocument(bytes, selection, [&kept](const char *data, qint64 size) {
        return writeFully(kept, data, size);
    });
    if (reportFixFailure(fix, displayName, kept, err))
        return LintOutcome::Error;
    const bool written = fix.fixed == 0 ? writeFully(out, bytes.constData(), bytes.size())
                                        : copyToOutput(kept, out);
    if (!written) {
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(out.errorString()),
                        err);
        return LintOutcome::Error;
    }
    return fix.fixed == 0 ? LintOutcome::Clean : LintOutcome::Found;
}
