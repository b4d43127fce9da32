#include "lintcommand.h"

#include "breakfinder.h"
#include "documentbytes.h"
#include "filereplacement.h"
#include "fixverification.h"
#include "fullwrite.h"
#include "safeedits.h"

#include <QFile>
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

// The fixed document as it is made, to the verifier and, if given, to a writer too.
QString makeAndVerify(const QByteArray &bytes, const QVector<Diagnostic> &found,
                      const DocumentEncoding &encoding, const ReadingSelection &selection,
                      const ByteWriter &alsoTo, bool *written)
{
    FixVerifier verifier(bytes, found, encoding, selection);
    *written = writeSafeEdits(bytes, found, [&](const char *data, qint64 size) {
        verifier.write(data, size);
        return !alsoTo || alsoTo(data, size);
    });
    return verifier.finish();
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
    QVector<Diagnostic> found;
    DocumentEncoding encoding;
    if (!findAll(bytes, selection, true, displayName, err, found, encoding))
        return LintOutcome::Error;
    // A file with nothing to fix keeps its bytes and its time stamp.
    if (found.isEmpty())
        return LintOutcome::Clean;

    if (!replacement.begin()) {
        reportFileError(displayName, replacement.errorString(), err);
        return LintOutcome::Error;
    }
    // Written into the temporary file as it is made, verified on the way; only a verified
    // document takes the original's place.
    QIODevice &device = replacement.replacement();
    bool written = false;
    const QString refusal = makeAndVerify(
            bytes, found, encoding, selection,
            [&device](const char *data, qint64 size) { return writeFully(device, data, size); },
            &written);
    if (!written) {
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(device.errorString()),
                        err);
        return LintOutcome::Error;
    }
    if (!refusal.isEmpty()) {
        reportFileError(displayName, QStringLiteral("not fixed: %1").arg(refusal), err);
        return LintOutcome::Error;
    }
    if (!replacement.commit()) {
        reportFileError(displayName, replacement.errorString(), err);
        return LintOutcome::Error;
    }
    return LintOutcome::Found;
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
    QVector<Diagnostic> found;
    DocumentEncoding encoding;
    if (!findAll(bytes, selection, true, displayName, err, found, encoding))
        return LintOutcome::Error;

    // Verified first, then made again as it is written: nothing reaches the output that the
    // verification refuses.
    if (!found.isEmpty()) {
        bool made = false;
        const QString refusal = makeAndVerify(bytes, found, encoding, selection, {}, &made);
        if (!refusal.isEmpty()) {
            reportFileError(displayName, QStringLiteral("not fixed: %1").arg(refusal), err);
            return LintOutcome::Error;
        }
    }
    if (!writeSafeEdits(bytes, found, [&out](const char *data, qint64 size) {
            return writeFully(out, data, size);
        })) {
        reportFileError(displayName, QStringLiteral("cannot write: %1").arg(out.errorString()),
                        err);
        return LintOutcome::Error;
    }
    return found.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}
