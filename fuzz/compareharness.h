#ifndef COMPAREHARNESS_H
#define COMPAREHARNESS_H

#include "src/readingsink.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// Runs what xmllinebreaks-compare does to one document, given as bytes and written to a
// temporary file: the comparison with its table and its JSON, the check, and the fix, whose
// result it checks. Used by the fuzzer and by the test that replays its findings.
class CompareHarness
{
public:
    CompareHarness();
    CompareHarness(const CompareHarness &) = delete;
    CompareHarness &operator=(const CompareHarness &) = delete;

    bool isValid() const { return m_valid; }

    // The selection an input asks for by its first byte: the default one, or --all, or every
    // attribute of VALID_ELEMENT only. The byte stays part of the document.
    static ReadingSelection selectionFor(const QByteArray &input);

    // Why the JSON or the fix of this document broke their promises, empty when they kept them.
    QString run(const QByteArray &input);
    // What the last run came to, a line per reading's end and per outcome of the check and
    // the fix, with numbers left out: the fuzzer counts each distinct line as a feature.
    QStringList outcomes() const { return m_outcomes; }

private:
    bool write(QTemporaryFile &file, const QByteArray &bytes);

    QTemporaryFile m_document;
    QTemporaryFile m_fixed;
    QFile m_null;
    QStringList m_outcomes;
    bool m_valid;
};

#endif // COMPAREHARNESS_H
