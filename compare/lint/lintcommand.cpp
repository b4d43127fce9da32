#include "lint/lintcommand.h"

#include "lint/breakfinder.h"
#include "lint/documentbytes.h"
#include "lint/documentfix.h"
#include "lint/filereplacement.h"
#include "lint/fullwrite.h"

#include "core/heldfolder.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <new>

#include <sys/stat.h>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

void reportFailure(FailureKind kind, const QString &reason, const QString &displayName,
                   const LintReport &report)
{
    report.failed(Failure { kind, reason, displayName });
}

// Memory that runs out for one file (Qt reports a string or array it cannot make so, on the
// thread that made it, and the finder's and the fix's threads hand it on) ends that file's
// check or fix, said as its failure; what it held is freed on the way, and the next file is
// read.
template<typename Work>
LintOutcome withinMemory(const QString &displayName, const LintReport &report, Work &&work)
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        reportFailure(FailureKind::OutOfMemory,
                      QStringLiteral("the document, or what was found in it, does not fit in "
                                     "memory"),
                      displayName, report);
        return LintOutcome::Error;
    }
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
        reportFailure(FailureKind::Unreadable, error, displayName, report);
    return error.isEmpty();
}

// The reader's message at the reader's own line and column, where it gave them.
void reportSearchError(const Diagnostic &error, const QString &displayName,
                       const LintReport &report)
{
    report.failed(Failure { FailureKind::ParseError, error.message(), displayName, error.lineNumber,
                            error.columnNumber });
}

// The search's error, the verification's refusal or the write's failure, said; false when
// there was none.
bool reportFixFailure(const DocumentFix &fix, const QString &displayName, const QIODevice &output,
                      const LintReport &report)
{
    if (fix.search.failed) {
        reportSearchError(fix.search.error, displayName, report);
        return true;
    }
    if (!fix.failure)
        return false;
    Failure failure = *fix.failure;
    failure.fileName = displayName;
    if (failure.kind == FailureKind::CannotWrite)
        failure.reason = output.errorString();
    report.failed(failure);
    return true;
}

LintOutcome fixInPlace(FileReplacement &replacement, const QString &displayName,
                       const ReadingSelection &selection, const LintReport &report,
                       const RuleSet &rules)
{
    QByteArray bytes;
    QString error;
    if (!replacement.openOriginal()) {
        reportFailure(FailureKind::NotReplaced, replacement.errorString(), displayName, report);
        return LintOutcome::Error;
    }
    if (!readDocumentBytes(replacement.original(), bytes, error)) {
        // A read that fails without words is the replacement's to explain.
        if (error.isEmpty())
            reportFailure(FailureKind::NotReplaced, replacement.errorString(), displayName, report);
        else
            reportFailure(FailureKind::Unreadable, error, displayName, report);
        return LintOutcome::Error;
    }
    // The temporary file is made with the first fixed bytes: a file with nothing to fix keeps
    // its bytes and its time stamp. Only a verified document takes the original's place.
    bool begun = false;
    bool beginFailed = false;
    QIODevice &device = replacement.replacement();
    const DocumentFix fix = fixDocument(
            bytes, selection,
            [&](const char *data, qint64 size) {
                if (!begun) {
                    begun = true;
                    beginFailed = !replacement.begin();
                }
                return !beginFailed && writeFully(device, data, size);
            },
            rules);
    if (beginFailed) {
        reportFailure(FailureKind::NotReplaced, replacement.errorString(), displayName, report);
        return LintOutcome::Error;
    }
    if (reportFixFailure(fix, displayName, device, report))
        return LintOutcome::Error;
    if (fix.fixed == 0)
        return LintOutcome::Clean;
    if (!replacement.commit()) {
        reportFailure(FailureKind::NotReplaced, replacement.errorString(), displayName, report);
        return LintOutcome::Error;
    }
    if (report.fixed)
        report.fixed(fix.fixed);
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

LintOutcome checkBytes(const QByteArray &bytes, const QString &displayName,
                       const ReadingSelection &selection, const LintReport &report,
                       const RuleSet &rules)
{
    return withinMemory(displayName, report, [&] {
        if (report.read)
            report.read(bytes);
        // Each finding goes out as it is found: none is held.
        bool foundAny = false;
        BreakFinderOptions options;
        options.rules = rules;
        options.encodingSettled = report.encoding;
        const BreakSearch search =
                findLiteralBreaks(bytes, selection, options, [&](const Diagnostic &diagnostic) {
                    foundAny = true;
                    report.found(diagnostic);
                });
        if (search.failed) {
            reportSearchError(search.error, displayName, report);
            return LintOutcome::Error;
        }
        return foundAny ? LintOutcome::Found : LintOutcome::Clean;
    });
}

} // namespace

LintOutcome checkLiteralBreaks(const QString &path, const QString &displayName,
                               const ReadingSelection &selection, const LintReport &report,
                               const RuleSet &rules)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;
    return checkBytes(bytes, displayName, selection, report, rules);
}

namespace {

// The bytes of name in the folder, opened as a regular file through its descriptor.
bool readWholeAt(int folderHandle, const QByteArray &name, const QString &displayName,
                 QByteArray &bytes, const LintReport &report)
{
    struct stat status = {};
    QString error;
    // openat(), fstat(), read() and close(), and nothing else: a walk of many files on many
    // threads spends its time in the system on each file's calls.
    const int handle = openRegularFileAt(folderHandle, name, status, error);
    if (handle >= 0) {
        readDocumentBytes(handle, status.st_size, bytes, error);
        ::close(handle);
    }
    if (!error.isEmpty())
        reportFailure(FailureKind::Unreadable, error, displayName, report);
    return error.isEmpty();
}

// The fix of the bytes, verified, into fixed: kept only where nothing refused it.
LintOutcome fixInMemory(const QByteArray &bytes, const QString &displayName,
                        const ReadingSelection &selection, QByteArray &fixed,
                        const LintReport &report, const RuleSet &rules)
{
    if (report.read)
        report.read(bytes);
    QBuffer kept(&fixed);
    kept.open(QIODevice::WriteOnly);
    const DocumentFix fix = fixDocument(
            bytes, selection,
            [&kept](const char *data, qint64 size) { return writeFully(kept, data, size); }, rules);
    if (reportFixFailure(fix, displayName, kept, report)) {
        fixed.clear();
        return LintOutcome::Error;
    }
    return fix.fixed == 0 ? LintOutcome::Clean : LintOutcome::Found;
}

} // namespace

LintOutcome checkLiteralBreaksAt(int folderHandle, const QByteArray &name,
                                 const QString &displayName, const ReadingSelection &selection,
                                 const LintReport &report, const RuleSet &rules)
{
    // The thread's array is read into again for its next file, unless it grew large.
    static constexpr int keptCapacity = 1 << 20;
    thread_local QByteArray bytes;
    const auto release = qScopeGuard([] {
        if (bytes.capacity() > keptCapacity)
            bytes = QByteArray();
    });
    if (!readWholeAt(folderHandle, name, displayName, bytes, report))
        return LintOutcome::Error;
    return checkBytes(bytes, displayName, selection, report, rules);
}

LintOutcome fixLiteralBreaksInMemory(const QString &path, const QString &displayName,
                                     const ReadingSelection &selection, QByteArray &fixed,
                                     const LintReport &report, const RuleSet &rules)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;
    return fixInMemory(bytes, displayName, selection, fixed, report, rules);
}

LintOutcome fixLiteralBreaksInMemoryAt(int folderHandle, const QByteArray &name,
                                       const QString &displayName,
                                       const ReadingSelection &selection, QByteArray &fixed,
                                       const LintReport &report, const RuleSet &rules)
{
    QByteArray bytes;
    if (!readWholeAt(folderHandle, name, displayName, bytes, report))
        return LintOutcome::Error;
    return fixInMemory(bytes, displayName, selection, fixed, report, rules);
}

LintOutcome fixLiteralBreaksInPlaceAt(int folderHandle, const QByteArray &name,
                                      const QString &displayName, const ReadingSelection &selection,
                                      const LintReport &report, const RuleSet &rules)
{
    FileReplacement replacement(folderHandle, name);
    return withinMemory(displayName, report, [&] {
        return withinMemory(displayName, report, [&] {
            return fixInPlace(replacement, displayName, selection, report, rules);
        });
    });
}

LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             const LintReport &report, const RuleSet &rules)
{
    if (inPlace) {
        FileReplacement replacement(QFile::encodeName(path));
        return fixInPlace(replacement, displayName, selection, report, rules);
    }
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, report))
        return LintOutcome::Error;

    return withinMemory(displayName, report, [&] {
        // Kept aside as it is made: nothing reaches the output that the verification refuses.
        QTemporaryFile kept;
        if (!kept.open()) {
            reportFailure(FailureKind::NoTemporaryFile, kept.errorString(), displayName, report);
            return LintOutcome::Error;
        }
        const DocumentFix fix = fixDocument(
                bytes, selection,
                [&kept](const char *data, qint64 size) { return writeFully(kept, data, size); },
                rules);
        if (reportFixFailure(fix, displayName, kept, report))
            return LintOutcome::Error;
        const bool written = fix.fixed == 0 ? writeFully(out, bytes.constData(), bytes.size())
                                            : copyToOutput(kept, out);
        if (!written) {
            reportFailure(FailureKind::CannotWrite, out.errorString(), displayName, report);
            return LintOutcome::Error;
        }
        return fix.fixed == 0 ? LintOutcome::Clean : LintOutcome::Found;
    });
}

} // namespace XmlLineBreaks
