#ifndef READINGSHARNESS_H
#define READINGSHARNESS_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// Runs the four readings on documents given as bytes, each written in turn to one temporary
// file, and checks the form of every message as it is written. Used by the fuzzer and by the
// test that replays its findings.
class ReadingsHarness
{
public:
    enum ViolationAction {
        ReturnViolation,
        // Abort inside the message handler, so that the stack shows who wrote the line.
        AbortAtViolation,
    };

    explicit ReadingsHarness(ViolationAction action = ReturnViolation);
    ReadingsHarness(const ReadingsHarness &) = delete;
    ReadingsHarness &operator=(const ReadingsHarness &) = delete;

    bool isValid() const { return m_valid; }
    // The first violation in what runReadings() writes for this document, empty when none.
    QString run(const QByteArray &document);
    // The message texts of the last run, one entry per message.
    QStringList messages() const { return m_messages; }

private:
    QTemporaryFile m_file;
    ViolationAction m_action;
    bool m_valid;
    QStringList m_messages;
};

#endif // READINGSHARNESS_H
