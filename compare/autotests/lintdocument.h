#ifndef LINTDOCUMENT_H
#define LINTDOCUMENT_H

#include "lint/lintcommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A document in a temporary folder of its own, named doc.xml, for the check and the fix.
class LintDocument
{
public:
    explicit LintDocument(const QByteArray &content);

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_valid = false;
};

// What one run of the check or the fix wrote.
struct LintRun
{
    XmlLineBreaks::LintOutcome outcome = XmlLineBreaks::LintOutcome::Error;
    QByteArray out;
    QString err;
};

// The file named doc.xml: --check as the command runs it (runLint(), the concise format), and the
// fix to a buffer or in place, each failure as the command writes it on standard error.
LintRun runCheck(const QString &path, const ReadingSelection &selection = {});
LintRun runFix(const QString &path, const ReadingSelection &selection = {}, bool inPlace = false);

// Text in UTF-16 with a byte order mark, in the given byte order.
QByteArray utf16(const QString &text, bool bigEndian);
// The same in UTF-32, which the finder reads decoded.
QByteArray utf32(const QString &text, bool bigEndian);

#endif // LINTDOCUMENT_H
