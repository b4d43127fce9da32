#ifndef DIAGNOSTICFORMATS_H
#define DIAGNOSTICFORMATS_H

#include "diagnosticwriter.h"

#include <QJsonObject>

#include <memory>

// Each format's writer, for makeDiagnosticWriter().
std::unique_ptr<DiagnosticWriter> makeTextDiagnosticWriter();
std::unique_ptr<DiagnosticWriter> makeJsonDiagnosticWriter();
std::unique_ptr<DiagnosticWriter> makeSarifDiagnosticWriter();
std::unique_ptr<DiagnosticWriter> makeGithubDiagnosticWriter();

// An object as one line of compact JSON, appended to out.
void appendJson(const QJsonObject &object, QByteArray &out);
// A string as JSON text, quoted and escaped.
QByteArray jsonString(const QString &text);

#endif // DIAGNOSTICFORMATS_H
