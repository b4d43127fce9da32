#include "compareharness.h"

#include "comparison/documentcomparison.h"
#include "lint/breakfinder.h"
#include "lint/lintcommand.h"
#include "lint/lintrun.h"
#include "output/jsonwriter.h"
#include "output/tablewriter.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextStream>

using namespace XmlLineBreaks;

namespace {

// Where the fixed bytes differ from the original's outside its breaks, or where a break's place
// does not hold its reference; empty when nowhere. Walks the findings of the original, with the
// references written here, so that it holds for every encoding, those decoded whole included.
QString differenceOutsideBreaks(const QByteArray &original, const QByteArray &fixed,
                                const QVector<Diagnostic> &found, const DocumentEncoding &encoding)
{
    qint64 from = 0; // in the original
    qint64 at = 0; // in the fixed bytes
    for (const Diagnostic &diagnostic : found) {
        if (diagnostic.byteOffset < from || diagnostic.byteLength <= 0
            || diagnostic.byteOffset + diagnostic.byteLength > original.size())
            return QStringLiteral("a break out of order or outside the document at byte %1")
                    .arg(diagnostic.byteOffset);
        const qint64 kept = diagnostic.byteOffset - from;
        if (original.mid(from, kept) != fixed.mid(at, kept))
            return QStringLiteral("differs before the break at byte %1").arg(diagnostic.byteOffset);
        at += kept;

        const QString written = encoding.decode(original.constData() + diagnostic.byteOffset,
                                                diagnostic.byteLength);
        // What the rule's row says stands there, and what the fix writes in its place.
        const RuleInfo &rule = ruleInfo(diagnostic.rule);
        if (rule.written.empty() || rule.replacement.size() == 0)
            return QStringLiteral("a finding of another rule at byte %1")
                    .arg(diagnostic.byteOffset);
        const QString expected = QString::fromUtf16(rule.written.data(), int(rule.written.size()));
        if (written != expected)
            return QStringLiteral("the break at byte %1 is not what its rule says")
                    .arg(diagnostic.byteOffset);
        const QByteArray reference = encoding.encode(rule.replacement);
        if (fixed.mid(at, reference.size()) != reference)
            return QStringLiteral("no reference in place of the break at byte %1")
                    .arg(diagnostic.byteOffset);
        at += reference.size();
        from = diagnostic.byteOffset + diagnostic.byteLength;
    }
    if (original.mid(from) != fixed.mid(at))
        return QStringLiteral("differs after the last break");
    return QString();
}

// --check of one file as the command runs it, the diagnostics in text on out: its exit status.
int check(const QString &path, const QString &displayName, const ReadingSelection &selection,
          QIODevice &out, QByteArray &errors)
{
    QBuffer err(&errors);
    err.open(QIODevice::WriteOnly);
    LintRunOptions options;
    options.selection = selection;
    return runLint({ { path, displayName, QString() } }, options, out, err);
}

// A message without its numbers and without the temporary file's name.
QString shapeOf(QString text, const QString &path)
{
    text.remove(path);
    for (QChar &c : text) {
        if (c.isDigit())
            c = QLatin1Char('#');
    }
    return text;
}

} // namespace

CompareHarness::CompareHarness()
    : m_null(QStringLiteral("/dev/null")),
      m_valid(m_document.open() && m_fixed.open() && m_null.open(QIODevice::WriteOnly))
{
}

ReadingSelection CompareHarness::selectionFor(const QByteArray &input)
{
    ReadingSelection selection;
    // "<" asks for --all, a line feed for the default, a space for VALID_ELEMENT alone.
    switch (input.isEmpty() ? 0 : uchar(input.at(0)) % 3) {
    case 0:
        selection.allElements = true;
        selection.allAttributes = true;
        break;
    case 1:
        break;
    case 2:
        selection.elementNames = QStringList { QStringLiteral("VALID_ELEMENT") };
        selection.allAttributes = true;
        break;
    }
    return selection;
}

bool CompareHarness::write(QTemporaryFile &file, const QByteArray &bytes)
{
    return file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size())
            && file.flush();
}

QString CompareHarness::run(const QByteArray &input)
{
    if (!write(m_document, input))
        return QStringLiteral("cannot write the document to %1").arg(m_document.fileName());
    const QString path = m_document.fileName();
    const ReadingSelection selection = selectionFor(input);

    m_outcomes.clear();
    QTextStream nowhere(&m_null);
    {
        const DocumentComparison comparison = compareDocument(path, path, selection);
        for (const ReadingEnd &end : comparison.ends)
            m_outcomes.append(shapeOf(failureText(end), path));
        TableStyle style;
        // Widths from far too narrow to wide, as the input's size falls.
        style.width = 1 + int(input.size() % 160);
        // Either layout, and the choice between them, as the size falls.
        style.layout = TableLayout(int(input.size() / 160 % 3));
        style.color = true;
        style.showAttributes = selection.allAttributes;
        writeTable(comparison, style, nowhere);
        nowhere.flush();
        QBuffer json;
        json.open(QIODevice::WriteOnly);
        {
            JsonWriter writer(json);
            writer.write(comparison);
        }
        QJsonParseError error;
        QJsonDocument::fromJson(json.data(), &error);
        if (error.error != QJsonParseError::NoError)
            return QStringLiteral("the JSON does not parse at byte %1: %2")
                    .arg(error.offset)
                    .arg(error.errorString());
    }

    QByteArray checkErrors;
    const int checked = check(path, path, selection, m_null, checkErrors);
    m_outcomes.append(QStringLiteral("check %1 ").arg(checked)
                      + shapeOf(QString::fromUtf8(checkErrors), path));

    QBuffer fixed;
    fixed.open(QIODevice::WriteOnly);
    QString fixErrors;
    LintReport fixReport;
    fixReport.failed = [&fixErrors](const Failure &failure) { fixErrors += failureText(failure); };
    const LintOutcome outcome = fixLiteralBreaks(path, path, selection, false, fixed, fixReport);
    nowhere.flush();
    m_outcomes.append(QStringLiteral("fix %1 ").arg(int(outcome)) + shapeOf(fixErrors, path));
    if (outcome == LintOutcome::Clean && fixed.data() != input)
        return QStringLiteral("nothing to fix, yet the bytes written differ");
    if (outcome != LintOutcome::Found)
        return QString();

    // What the fix mends; a break that an entity brings it leaves, and the check still says.
    QVector<Diagnostic> found;
    const BreakSearch search = findLiteralBreaks(input, selection, { false, true },
                                                 [&found](const Diagnostic &diagnostic) {
                                                     if (diagnostic.hasSafeFix())
                                                         found.append(diagnostic);
                                                 });
    if (search.failed || found.isEmpty())
        return QStringLiteral("fixed, yet a scan of the same bytes found nothing to fix");
    const QString difference = differenceOutsideBreaks(input, fixed.data(), found, search.encoding);
    if (!difference.isEmpty())
        return QStringLiteral("fixed bytes: ") + difference;

    if (!write(m_fixed, fixed.data()))
        return QStringLiteral("cannot write the fixed document to %1").arg(m_fixed.fileName());
    QBuffer report;
    report.open(QIODevice::WriteOnly);
    QByteArray errors;
    const int again = check(m_fixed.fileName(), QStringLiteral("fixed"), selection, report, errors);
    qint64 left = 0;
    findLiteralBreaks(fixed.data(), selection, { false, true },
                      [&left](const Diagnostic &diagnostic) { left += diagnostic.hasSafeFix(); });
    if (again == exitStatusOf(LintOutcome::Error) || left > 0)
        return QStringLiteral("the check of the fixed document says: ")
                + QString::fromUtf8(report.data() + errors);
    return QString();
}
