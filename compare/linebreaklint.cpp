#include "linebreaklint.h"

#include "literalbreaks.h"
#include "simplevalues.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <numeric>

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

// LF, CR LF and a lone CR are what XML's end-of-line handling makes one line feed of.
QByteArray fixedDocument(const QByteArray &bytes, const LiteralBreakScan &scan)
{
    const QByteArray lineFeed = scan.encoding.encode(QStringLiteral("&#10;"));
    const QByteArray tab = scan.encoding.encode(QStringLiteral("&#9;"));
    QByteArray fixed;
    fixed.reserve(bytes.size() + scan.breaks.size() * lineFeed.size());
    qint64 copied = 0;
    for (const LiteralBreak &found : scan.breaks) {
        fixed.append(bytes.constData() + copied, int(found.byteOffset - copied));
        fixed.append(found.kind == LiteralBreak::Kind::Tab ? tab : lineFeed);
        copied = found.byteOffset + found.byteLength;
    }
    fixed.append(bytes.constData() + copied, int(bytes.size() - copied));
    return fixed;
}

// What the simple reader needs to read the fixed elements' values as it reads them in the
// original, at a fraction of the original's size: its prolog (the declaration and the DTD,
// with the entities and defaults the values use), then each fixed element's start tag as an
// empty element inside one wrapper. The literal CR LF and CR of the breaks are written as LF,
// as a conforming reader's end-of-line handling reads them and the simple reader does not.
QByteArray simpleReaderExcerpt(const QByteArray &bytes, const LiteralBreakScan &scan)
{
    const DocumentEncoding &encoding = scan.encoding;
    const QByteArray lineFeed = encoding.encode(QStringLiteral("\n"));
    const QByteArray close = encoding.encode(QStringLiteral(">"));
    const QByteArray emptyClose = encoding.encode(QStringLiteral("/>"));
    QByteArray excerpt;
    excerpt.append(bytes.constData(), int(scan.prologLength));
    excerpt.append(encoding.encode(QStringLiteral("<excerpt>")));
    for (int at = 0; at < scan.breaks.size();) {
        const LiteralBreak &first = scan.breaks.at(at);
        const qint64 tagEnd = first.tagOffset + first.tagLength;
        qint64 copied = first.tagOffset;
        for (; at < scan.breaks.size() && scan.breaks.at(at).tagOffset == first.tagOffset; ++at) {
            const LiteralBreak &found = scan.breaks.at(at);
            if (found.kind != LiteralBreak::Kind::CarriageReturnLineFeed
                && found.kind != LiteralBreak::Kind::CarriageReturn)
                continue;
            excerpt.append(bytes.constData() + copied, int(found.byteOffset - copied));
            excerpt.append(lineFeed);
            copied = found.byteOffset + found.byteLength;
        }
        const QByteArray tail = bytes.mid(int(copied), int(tagEnd - copied));
        if (tail.endsWith(emptyClose)) {
            excerpt.append(tail);
        } else {
            excerpt.append(tail.constData(), tail.size() - close.size());
            excerpt.append(emptyClose);
        }
    }
    excerpt.append(encoding.encode(QStringLiteral("</excerpt>")));
    return excerpt;
}

// Runs of spaces (U+0020 only) as one, none at either end: what the stream reader further
// makes of a value that the DTD declares of a tokenized type (NMTOKENS, IDREFS...), where the
// simple reader keeps them. Line feeds and tabs are left as they are.
QString withSpacesCollapsed(const QString &value)
{
    QString collapsed;
    collapsed.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char(' ') && (collapsed.isEmpty() || collapsed.endsWith(c)))
            continue;
        collapsed.append(c);
    }
    if (collapsed.endsWith(QLatin1Char(' ')))
        collapsed.chop(1);
    return collapsed;
}

bool readsAsWritten(const QString &simpleValue, const QString &streamValue)
{
    return simpleValue == streamValue || withSpacesCollapsed(simpleValue) == streamValue;
}

const ReadAttributeValue *findValue(const std::vector<ReadAttributeValue> &values,
                                    qint64 elementIndex, const QString &attributeName)
{
    auto at = std::lower_bound(values.cbegin(), values.cend(), elementIndex,
                               [](const ReadAttributeValue &value, qint64 index) {
                                   return value.elementIndex < index;
                               });
    for (; at != values.cend() && at->elementIndex == elementIndex; ++at) {
        if (at->attributeName == attributeName)
            return &*at;
    }
    return nullptr;
}

// The fix holds when the check finds nothing in the result, and the stream reader now reads
// each fixed value as the simple reader reads the original, its literal CR LF and CR as LF.
QString verifyFix(const QByteArray &original, const QByteArray &fixed, const LiteralBreakScan &scan,
                  const ReadingSelection &selection)
{
    std::vector<qint64> elements;
    for (const LiteralBreak &found : scan.breaks)
        elements.push_back(found.elementIndex);
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());

    const LiteralBreakScan rescan = locateLiteralBreaks(fixed, selection, false, elements);
    if (rescan.failed)
        return QStringLiteral("the fixed document does not parse: %1").arg(rescan.errorString);
    if (!rescan.breaks.isEmpty())
        return QStringLiteral("the check still finds literal breaks in the fixed document");

    // In the excerpt, the wrapper is element 0 and the fixed elements follow in order.
    std::vector<qint64> excerptElements(elements.size());
    std::iota(excerptElements.begin(), excerptElements.end(), 1);
    std::vector<ReadAttributeValue> expected;
    QString simpleError;
    if (!readSimpleReaderValues(simpleReaderExcerpt(original, scan), excerptElements, expected,
                                &simpleError))
        return QStringLiteral("the simple reader cannot read the document: %1").arg(simpleError);
    for (ReadAttributeValue &value : expected)
        value.elementIndex = elements.at(size_t(value.elementIndex - 1));

    const LiteralBreak *previous = nullptr;
    for (const LiteralBreak &found : scan.breaks) {
        if (previous && previous->elementIndex == found.elementIndex
            && previous->attributeName == found.attributeName)
            continue;
        previous = &found;
        const ReadAttributeValue *before =
                findValue(expected, found.elementIndex, found.attributeName);
        const ReadAttributeValue *after =
                findValue(rescan.values, found.elementIndex, found.attributeName);
        if (!before || !after || !readsAsWritten(before->value, after->value)) {
            return QStringLiteral("attribute %1 of element %2 would not read as written "
                                  "once fixed")
                    .arg(found.attributeName, found.elementName);
        }
    }
    return QString();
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
