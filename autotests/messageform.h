#ifndef MESSAGEFORM_H
#define MESSAGEFORM_H

#include "messagerecorder.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Checks the lines that one runReadings() call writes, as they come: the four readings in
// order, each either its open-failure line alone, or its header, its report lines and at most
// one error line (reading 1 may also write nothing at all). A report line is a quoted element
// name, the reading's label and a quoted value, each quoted string exactly as QDebug quotes
// and escapes one. Every message is a debug message of category "default".
class MessageFormChecker
{
public:
    // Takes the next message. Returns the first violation seen so far, empty while there is
    // none; after a violation the checker takes no further notice of its input.
    QString add(QtMsgType type, const QString &category, const QString &text);
    // Ends the run, which must have got to the last reading. Returns the first violation,
    // empty when there is none.
    QString finish();

    // A violation names the message by its number and the reading in progress when it came.
    QString violation() const { return m_violation; }

private:
    enum class State {
        BeforeReading, // the next message begins reading m_reading
        InReading, // after a header or a report line
        AfterErrorLine, // after reading m_reading's error line
        Finished,
    };

    QString checkText(const QString &text);
    QString beginReading(const QString &text);
    QString continueReading(const QString &text);

    State m_state = State::BeforeReading;
    int m_reading = 0; // 0 to 3: the reading now expected or in progress
    int m_messageIndex = 0;
    QString m_violation;
};

// Whether a message was written by the readings themselves, from the source context that
// their build gives every message. Qt's libraries write lines of their own on occasion (its
// ICU codec lookup does, for an encoding whose converter ICU cannot load); they carry no
// source context and are no part of the readings' forms.
bool isReadingsMessage(const char *file);

// Whether text is one string exactly as QDebug writes a quoted QString: a double quote, the
// characters, a double quote, with every quote, backslash and unprintable character escaped.
// Returns the first fault, empty when there is none.
QString quotedStringFault(QStringView text);

// The first violation in the messages of one whole runReadings() call, empty when there is none.
// Messages that the readings did not write are passed over.
QString firstFormViolation(const QList<MessageRecorder::Message> &messages);

#endif // MESSAGEFORM_H
