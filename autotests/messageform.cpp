#include "messageform.h"

#include "expectedlines.h"

#include <QChar>

#include <array>

namespace {

using ExpectedLines::readingCount;

struct ReadingForm
{
    QString header;
    QString openFailure;
    QString readFailure;
    QString outOfMemory;
    QString label;
    bool streamReader; // the error line quotes QXmlStreamReader's error string
};

const ReadingForm &readingForm(int index)
{
    static const auto forms = [] {
        std::array<ReadingForm, readingCount> result;
        for (int at = 0; at < readingCount; ++at) {
            const Reading reading = ExpectedLines::readings[at];
            result[size_t(at)] = {
                ExpectedLines::header(reading),      ExpectedLines::openFailure(reading),
                ExpectedLines::readFailure(reading), ExpectedLines::outOfMemory(reading),
                ExpectedLines::label(reading),       reading != Reading::Simple
            };
        }
        return result;
    }();
    return forms[size_t(index)];
}

// Whether the line is one that a reading writes alone, instead of its header.
bool endsAtOnce(const ReadingForm &form, const QString &text)
{
    return text == form.openFailure || text == form.readFailure || text == form.outOfMemory;
}

// A message as a violation quotes it: short, and with its line feeds visible.
QString excerpt(const QString &text)
{
    constexpr int maximumLength = 160;
    QString shown = text.left(maximumLength);
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('[') + shown
            + (text.size() > maximumLength ? QLatin1String("...]") : QLatin1String("]"));
}

bool isUpperHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isUpperHex(QStringView text)
{
    for (QChar c : text) {
        if (!isUpperHexDigit(c))
            return false;
    }
    return true;
}

// Where the quoted string that text starts with ends (one past its closing quote), or -1.
qsizetype quotedStringEnd(QStringView text)
{
    if (text.isEmpty() || text.front() != QLatin1Char('"'))
        return -1;
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (text[at] == QLatin1Char('\\'))
            ++at;
        else if (text[at] == QLatin1Char('"'))
            return at + 1;
    }
    return -1;
}

// The fault of a report line with the given label, empty when it has none.
QString reportLineFault(const QString &text, const QString &label)
{
    const QStringView line(text);
    const qsizetype nameEnd = quotedStringEnd(line);
    if (nameEnd < 0)
        return QStringLiteral("does not start with a quoted element name");
    const QStringView name = line.left(nameEnd);
    const QString nameFault = quotedStringFault(name);
    if (!nameFault.isEmpty())
        return QStringLiteral("element name: ") + nameFault;
    if (name != QLatin1String("\"VALID_ELEMENT\"") && name != QLatin1String("\"INVALID_ELEMENT\""))
        return QStringLiteral("element name is neither VALID_ELEMENT nor INVALID_ELEMENT");
    const QStringView rest = line.mid(nameEnd);
    const qsizetype labelEnd = 1 + label.size() + 1;
    if (rest.size() < labelEnd || rest[0] != QLatin1Char(' ') || rest.mid(1, label.size()) != label
        || rest[labelEnd - 1] != QLatin1Char(' ')) {
        return QStringLiteral("the element name is not followed by \" %1 \"").arg(label);
    }
    const QString valueFault = quotedStringFault(rest.mid(labelEnd));
    return valueFault.isEmpty() ? QString() : QStringLiteral("value: ") + valueFault;
}

QString streamErrorLineFault(const QString &text)
{
    const QString prefix = ExpectedLines::streamErrorPrefix();
    if (!text.startsWith(prefix))
        return QStringLiteral("not an error line");
    const QString fault = quotedStringFault(QStringView(text).mid(prefix.size()));
    return fault.isEmpty() ? QString() : QStringLiteral("error string: ") + fault;
}

} // namespace

QString quotedStringFault(QStringView text)
{
    if (text.size() < 2 || text.front() != QLatin1Char('"') || text.back() != QLatin1Char('"'))
        return QStringLiteral("not enclosed in double quotes");
    const qsizetype end = text.size() - 1; // the closing quote
    for (qsizetype at = 1; at < end;) {
        const QChar c = text[at];
        if (c == QLatin1Char('\\')) {
            const QChar escaped = at + 1 < end ? text[at + 1] : QChar();
            qsizetype length = 2;
            if (escaped == QLatin1Char('u'))
                length = 6;
            else if (escaped == QLatin1Char('U'))
                length = 10;
            else if (!QStringView(u"\"\\bfnrt").contains(escaped) || escaped.isNull())
                return QStringLiteral("bad escape at %1").arg(at);
            if (at + length > end || !isUpperHex(text.mid(at + 2, length - 2)))
                return QStringLiteral("bad escape at %1").arg(at);
            at += length;
            continue;
        }
        if (c == QLatin1Char('"'))
            return QStringLiteral("unescaped double quote at %1").arg(at);
        if (c.isHighSurrogate() && at + 1 < end && text[at + 1].isLowSurrogate()) {
            if (!QChar::isPrint(QChar::surrogateToUcs4(c, text[at + 1])))
                return QStringLiteral("unescaped unprintable character at %1").arg(at);
            at += 2;
            continue;
        }
        if (!c.isPrint()) {
            return QStringLiteral("unescaped unprintable character U+%1 at %2")
                    .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                    .arg(at);
        }
        ++at;
    }
    return QString();
}

QString MessageFormChecker::add(QtMsgType type, const QString &category, const QString &text)
{
    if (!m_violation.isEmpty())
        return m_violation;
    QString fault;
    if (type != QtDebugMsg)
        fault = QStringLiteral("not a debug message");
    else if (category != QLatin1String("default"))
        fault = QStringLiteral("category is \"%1\", not \"default\"").arg(category);
    else
        fault = checkText(text);
    if (!fault.isEmpty()) {
        m_violation = QStringLiteral("message %1 (reading %2): %3: %4")
                              .arg(m_messageIndex + 1)
                              .arg(m_reading + 1)
                              .arg(fault, excerpt(text));
    }
    ++m_messageIndex;
    return m_violation;
}

QString MessageFormChecker::checkText(const QString &text)
{
    switch (m_state) {
    case State::BeforeReading:
        return beginReading(text);
    case State::InReading:
        return continueReading(text);
    case State::AfterErrorLine:
        if (m_reading + 1 == readingCount)
            return QStringLiteral("a message after the last reading's error line");
        ++m_reading;
        return beginReading(text);
    case State::Finished:
        return QStringLiteral("a message after the last reading");
    }
    return QString();
}

QString MessageFormChecker::beginReading(const QString &text)
{
    const ReadingForm &form = readingForm(m_reading);
    if (text == form.header) {
        m_state = State::InReading;
        return QString();
    }
    if (endsAtOnce(form, text)) {
        if (m_reading + 1 == readingCount) {
            m_state = State::Finished;
        } else {
            m_state = State::BeforeReading;
            ++m_reading;
        }
        return QString();
    }
    // The first reading writes nothing when the preprocessed text is empty.
    if (m_reading == 0) {
        ++m_reading;
        return beginReading(text);
    }
    return QStringLiteral("neither the header nor the open-failure line of the reading");
}

QString MessageFormChecker::continueReading(const QString &text)
{
    const ReadingForm &form = readingForm(m_reading);
    const QString reportFault = reportLineFault(text, form.label);
    if (reportFault.isEmpty())
        return QString();
    if (form.streamReader && text.startsWith(ExpectedLines::streamErrorPrefix())) {
        m_state = State::AfterErrorLine;
        return streamErrorLineFault(text);
    }
    if ((!form.streamReader && text == ExpectedLines::simpleError()) || text == form.readFailure
        || text == form.outOfMemory) {
        m_state = State::AfterErrorLine;
        return QString();
    }
    if (m_reading + 1 < readingCount) {
        const ReadingForm &next = readingForm(m_reading + 1);
        if (text == next.header || endsAtOnce(next, text)) {
            ++m_reading;
            return beginReading(text);
        }
    }
    return QStringLiteral("not a report line (%1)").arg(reportFault);
}

QString MessageFormChecker::finish()
{
    if (!m_violation.isEmpty())
        return m_violation;
    const bool lastReadingSeen = m_reading + 1 == readingCount && m_state != State::BeforeReading;
    if (m_state != State::Finished && !lastReadingSeen) {
        m_violation = QStringLiteral("the run ends after %1 messages without reading %2")
                              .arg(m_messageIndex)
                              .arg(m_state == State::BeforeReading ? qMax(m_reading, 1) + 1
                                                                   : m_reading + 2);
    }
    m_state = State::Finished;
    return m_violation;
}

bool isReadingsMessage(const char *file)
{
    return file && QByteArray(file).endsWith("readinglog.cpp");
}

QString firstFormViolation(const QList<MessageRecorder::Message> &messages)
{
    MessageFormChecker checker;
    for (const MessageRecorder::Message &message : messages) {
        if (!isReadingsMessage(message.file.toUtf8().constData()))
            continue;
        if (!checker.add(message.type, message.category, message.text).isEmpty())
            return checker.violation();
    }
    return checker.finish();
}
