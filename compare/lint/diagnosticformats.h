#ifndef DIAGNOSTICFORMATS_H
#define DIAGNOSTICFORMATS_H

#include "lint/diagnosticwriter.h"

#include <QJsonObject>

#include <memory>

namespace XmlLineBreaks {

// Each format's writer, for the table of checkformats.cpp.
std::unique_ptr<DiagnosticWriter> makeTextDiagnosticWriter(const DiagnosticStyle &style);
std::unique_ptr<DiagnosticWriter> makeConciseDiagnosticWriter(const DiagnosticStyle &style);
std::unique_ptr<DiagnosticWriter> makeJsonDiagnosticWriter(const DiagnosticStyle &style);
std::unique_ptr<DiagnosticWriter> makeSarifDiagnosticWriter(const DiagnosticStyle &style);
std::unique_ptr<DiagnosticWriter> makeGithubDiagnosticWriter(const DiagnosticStyle &style);

// The UTF-8 of diagnostics' messages and of a file's name, made once for what repeats: a
// message is the same for each finding of a rule in an attribute of the same names (a break
// from an entity, which names the entity too, and a reader's error are made each time).
class DiagnosticTextCache
{
public:
    const QByteArray &message(const Diagnostic &diagnostic);
    const QByteArray &fileName(const QString &displayName);

private:
    struct Entry
    {
        Rule rule;
        QString elementName;
        QString attributeName;
        QByteArray text;
    };
    static constexpr int capacity = 16;

    QVector<Entry> m_messages; // the most recent first
    QByteArray m_uncached; // a parse error's, made anew each time
    QString m_fileName;
    QByteArray m_fileNameText;
};

// A number in decimal, appended to out without a string of its own.
void appendNumber(qint64 number, QByteArray &out);

// An object as one line of compact JSON, appended to out.
void appendJson(const QJsonObject &object, QByteArray &out);
// A string as JSON text, quoted and escaped.
QByteArray jsonString(const QString &text);

} // namespace XmlLineBreaks

#endif // DIAGNOSTICFORMATS_H
