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

bool readWhole(const QString &path, const QString &displayName, QByteArray &bytes, QTextStream &err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << commandName << ": " << displayName << ": " << file.errorString() << '\n';
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        err << commandName << ": " << displayName << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

// The reader's message at the reader's own line and column, in the form editors read.
void reportSearchError(const Diagnostic &error, const QString &displayName, QTextStream &err)
{
    if (error.lineNumber > 0) {
        err << displayName << ':' << error.lineNumber << ':' << error.columnNumber << ": "
            << severityName(error.severity()) << ": " << error.message() << '\n';
    } else {
        err << commandName << ": " << displayName << ": " << error.message() << '\n';
    }
}

// Every finding in the document, or false (with the error written) when it does not read.
bool findAll(const QByteArray &bytes, const ReadingSelection &selection, bool withPositions,
             const QString &displayName, QTextStream &err, QVector<Diagnostic> &found,
             DocumentEncoding &encoding)
{
    const BreakSearch search = findLiteralBreaks(
            bytes, selection, { withPositions, true },
            [&found](Diagnostic &&diagnostic) { found.append(std::move(diagnostic)); });
    if (search.failed) {
        reportSearchError(search.error, displayName, err);
        return false;
    }
    encoding = search.encoding;
    return true;
}

bool replaceFile(const QString &path, const QString &displayName, const QByteArray &fixed,
                 QTextStream &err)
{
    QSaveFile file(path);
    const auto fail = [&] {
        err << commandName << ": " << displayName << ": cannot write: " << file.errorString()
            << '\n';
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
    if (!findAll(bytes, selection, true, displayName, err, found, encoding))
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
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, err))
        return LintOutcome::Error;
    QVector<Diagnostic> found;
    DocumentEncoding encoding;
    if (!findAll(bytes, selection, false, displayName, err, found, encoding))
        return LintOutcome::Error;

    QByteArray fixed;
    if (!found.isEmpty()) {
        fixed = applySafeEdits(bytes, found);
        const QString refusal = verifyFix(bytes, fixed, found, encoding, selection);
        if (!refusal.isEmpty()) {
            err << commandName << ": " << displayName << ": not fixed: " << refusal << '\n';
            return LintOutcome::Error;
        }
    }

    if (inPlace) {
        // A file with nothing to fix keeps its bytes and its time stamp.
        if (!found.isEmpty() && !replaceFile(path, displayName, fixed, err))
            return LintOutcome::Error;
    } else {
        const QByteArray &document = found.isEmpty() ? bytes : fixed;
        if (out.write(document) != document.size()) {
            err << commandName << ": " << displayName << ": cannot write: " << out.errorString()
                << '\n';
            return LintOutcome::Error;
        }
    }
    return found.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}
