/*
 * Runs the readings on a document through a temporary file while a Qt message handler checks what
 * they log. The handler is a plain function that gets no object of ours, so run() passes it the
 * checker, the message list and the action in file-level variables, set before the handler goes in
 * and cleared once it is out.
 */
#include "readingsharness.h"

#include "messageform.h"
#include "src/xmlreadings.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The run in progress; runs do not nest, and the readings write from one thread only.
MessageFormChecker *currentChecker = nullptr;
QStringList *currentMessages = nullptr;
ReadingsHarness::ViolationAction currentAction = ReadingsHarness::ReturnViolation;

void abortWith(const QString &violation)
{
    std::fprintf(stderr, "Malformed output: %s\n", violation.toLocal8Bit().constData());
    std::abort();
}

void checkMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!isReadingsMessage(context.file))
        return; // one of Qt's own lines
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    currentMessages->append(text);
    const QString violation = currentChecker->add(type, category, text);
    if (!violation.isEmpty() && currentAction == ReadingsHarness::AbortAtViolation)
        abortWith(violation);
}

} // namespace

ReadingsHarness::ReadingsHarness(ViolationAction action) : m_action(action), m_valid(m_file.open())
{
}

QString ReadingsHarness::run(const QByteArray &document)
{
    QString violation;
    m_messages.clear();
    // One file serves every run: resize() cuts off what a longer earlier document left, as when 10
    // bytes follow 25, and flush() brings the bytes to the file, which the readings know only by
    // name.
    if (!m_file.seek(0) || m_file.write(document) != document.size()
        || !m_file.resize(document.size()) || !m_file.flush()) {
        violation = QStringLiteral("cannot write the document to %1").arg(m_file.fileName());
    } else {
        MessageFormChecker checker;
        currentChecker = &checker;
        currentMessages = &m_messages;
        currentAction = m_action;
        const QtMessageHandler previous = qInstallMessageHandler(checkMessage);
        runReadings(m_file.fileName());
        qInstallMessageHandler(previous);
        currentChecker = nullptr;
        currentMessages = nullptr;
        violation = checker.finish();
    }
    // With AbortAtViolation, what add() found has aborted in the handler already; this catches a
    // failed write and what finish() reports.
    if (!violation.isEmpty() && m_action == AbortAtViolation)
        abortWith(violation);
    return violation;
}
