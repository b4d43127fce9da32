#include "lsp/standardstreams.h"

#include "lsp/languageserver.h"

#include <QEventLoop>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace XmlLineBreaks {

namespace {

// Read at most this much at a time, so that the server answers between the pieces of a large
// message.
constexpr size_t readSize = 1024 * 1024;

} // namespace

StandardStreams::StandardStreams(QObject *parent)
    : QObject(parent), m_input(STDIN_FILENO, QSocketNotifier::Read), m_chunk(readSize)
{
    connect(&m_input, &QSocketNotifier::activated, this, &StandardStreams::readAvailable);
}

void StandardStreams::readAvailable()
{
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, m_chunk.data(), readSize);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        stop();
        emit inputEnded();
        return;
    }
    m_decoder.append(m_chunk.data(), got);
    Frame frame;
    while (m_input.isEnabled() && m_decoder.next(frame))
        emit frameRead(frame);
}

bool StandardStreams::write(const QByteArray &message)
{
    const char *data = message.constData();
    qint64 left = message.size();
    while (!m_outputClosed && left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            m_outputClosed = true;
        else {
            data += written;
            left -= written;
        }
    }
    return !m_outputClosed;
}

int runLanguageServer(std::shared_ptr<ServerConfiguration> configuration)
{
    // A client that closes its end makes writes fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    StandardStreams streams;
    LanguageServer server(std::move(configuration),
                          [&streams](const QByteArray &message) { return streams.write(message); });
    QEventLoop loop;
    int status = 1;
    QObject::connect(&streams, &StandardStreams::frameRead, &server, &LanguageServer::receive);
    QObject::connect(&streams, &StandardStreams::inputEnded, &server, &LanguageServer::endOfInput);
    QObject::connect(&server, &LanguageServer::finished, &loop, [&](int exitStatus) {
        status = exitStatus;
        streams.stop();
        loop.quit();
    });
    loop.exec();
    if (server.busy()) {
        // A long reading would hold the exit up: its results are not wanted any more.
        server.removeTemporaryFiles();
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}

} // namespace XmlLineBreaks
