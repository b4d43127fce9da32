#include "lintdocument.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>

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
    LintRun run;
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&run.err);
    run.outcome =
            checkLiteralBreaks(path, QStringLiteral("doc.xml"), selection, outStream, errStream);
    outStream.flush();
    errStream.flush();
    run.out = out.toUtf8();
    return run;
}

LintRun runFix(const QString &path, const ReadingSelection &selection, bool inPlace)
{
    LintRun run;
    QBuffer out(&run.out);
    out.open(QIODevice::WriteOnly);
    QTextStream errStream(&run.err);
    run.outcome =
            fixLiteralBreaks(path, QStringLiteral("doc.xml"), selection, inPlace, out, errStream);
    errStream.flush();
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
