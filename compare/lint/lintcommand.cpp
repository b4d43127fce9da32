#include "lintcommand.h"

#include "breakfinder.h"
#include "fixverification.h"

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
void reportScanError(const LiteralBreakScan &scan, const QString &displayName, QTextStream &err)
{
    if (scan.errorLineNumber > 0) {
        err << displayName << ':' << scan.errorLineNumber << ':' << scan.errorColumnNumber
            << ": error: " << scan.errorString << '\n';
    } else {
        err << commandName << ": " << displayName << ": " << scan.errorString << '\n';
    }
}

QString describe(const LiteralBreak &found)
{
    QString what;
    QString advice;
    switch (found.kind) {
    case LiteralBreak::Kind::LineFeed:
        what = QStringLiteral("line feed");
        advice = QStringLiteral("write &#10; to keep the line break");
        break;
    case LiteralBreak::Kind::CarriageReturnLineFeed:
        what = QStringLiteral("CR LF line break");
        advice = QStringLiteral("write &#10; to keep the line break");
        break;
    case LiteralBreak::Kind::CarriageReturn:
        what = QStringLiteral("carriage return");
        advice = QStringLiteral("write &#10; for a line break, or &#13; for a carriage return");
        break;
    case LiteralBreak::Kind::Tab:
        what = QStringLiteral("tab");
        advice = QStringLiteral("write &#9; to keep the tab");
        break;
    }
    return QStringLiteral("literal %1 in attribute %2 of element %3: conforming XML readers read "
                          "it as a space; %4")
            .arg(what, found.attributeName, found.elementName, advice);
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
    const LiteralBreakScan scan = locateLiteralBreaks(bytes, selection, true);
    if (scan.failed) {
        reportScanError(scan, displayName, err);
        return LintOutcome::Error;
    }
    for (const LiteralBreak &found : scan.breaks) {
        out << displayName << ':' << found.lineNumber << ':' << found.columnNumber
            << ": warning: " << describe(found) << '\n';
    }
    return scan.breaks.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}

LintOutcome fixLiteralBreaks(const QString &path, const QString &displayName,
                             const ReadingSelection &selection, bool inPlace, QIODevice &out,
                             QTextStream &err)
{
    QByteArray bytes;
    if (!readWhole(path, displayName, bytes, err))
        return LintOutcome::Error;
    const LiteralBreakScan scan = locateLiteralBreaks(bytes, selection, false);
    if (scan.failed) {
        reportScanError(scan, displayName, err);
        return LintOutcome::Error;
    }

    QByteArray fixed;
    if (!scan.breaks.isEmpty()) {
        fixed = fixedDocument(bytes, scan);
        const QString refusal = verifyFix(bytes, fixed, scan, selection);
        if (!refusal.isEmpty()) {
            err << commandName << ": " << displayName << ": not fixed: " << refusal << '\n';
            return LintOutcome::Error;
        }
    }

    if (inPlace) {
        // A file with nothing to fix keeps its bytes and its time stamp.
        if (!scan.breaks.isEmpty() && !replaceFile(path, displayName, fixed, err))
            return LintOutcome::Error;
    } else {
        const QByteArray &document = scan.breaks.isEmpty() ? bytes : fixed;
        if (out.write(document) != document.size()) {
            err << commandName << ": " << displayName << ": cannot write: " << out.errorString()
                << '\n';
            return LintOutcome::Error;
        }
    }
    return scan.breaks.isEmpty() ? LintOutcome::Clean : LintOutcome::Found;
}
