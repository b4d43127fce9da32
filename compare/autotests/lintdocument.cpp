#include "lintdocument.h"

#include "lint/lintrun.h"

#include <QBuffer>
#include <QFile>

using namespace XmlLineBreaks;

LintDocument::LintDocument(const QByteArray &content)
    : m_path(m_dir.filePath(QStringLiteral("doc.xml")))
{
    QFile file(m_path);
    m_valid = m_dir.isValid() && file.open(QIODevice::WriteOnly)
            && file.write(content) == content.size();
}

LintRun runCheck(const QString &path, const ReadingSelection &selection)
{
    // As --check runs it: the text writer, the ordered output, the failure lines.
    LintRunOptions options;
    options.selection = selection;
    options.format = *findCheckFormat(QStringLiteral("concise"));
    LintRun run;
    QByteArray err;
    QBuffer outDevice(&run.out);
    QBuffer errDevice(&err);
    outDevice.open(QIODevice::WriteOnly);
    errDevice.open(QIODevice::WriteOnly);
    const int status = runLint({ { path, QStringLiteral("doc.xml"), QString() } }, options,
                               outDevice, errDevice);
    run.outcome = status == 0 ? LintOutcome::Clean
            : status == 1     ? LintOutcome::Found
                              : LintOutcome::Error;
    run.err = QString::fromUtf8(err);
    return run;
}

LintRun runFix(const QString &path, const ReadingSelection &selection, bool inPlace)
{
    LintRun run;
    QBuffer out(&run.out);
    out.open(QIODevice::WriteOnly);
    LintReport report;
    report.failed = [&run](const Failure &failure) { run.err += failureText(failure); };
    run.outcome =
            fixLiteralBreaks(path, QStringLiteral("doc.xml"), selection, inPlace, out, report);
    return run;
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray utf32(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    const QVector<uint> characters = (QChar(QChar::ByteOrderMark) + text).toUcs4();
    for (const uint c : characters) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(c >> 8 * (bigEndian ? 3 - i : i)));
    }
    return bytes;
}
