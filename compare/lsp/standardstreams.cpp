#include "lsp/standardstreams.h"

#include "lsp/languageserver.h"

#include <QEventLoop>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

bool StandardStreams::write(const QByteArray &body)
{
    // A large body goes after its header unjoined: its megabytes are not copied behind it.
    constexpr int joinedBelow = 64 * 1024;
    QByteArray header = frameHeader(body.size());
    if (body.size() < joinedBelow) {
        header += body;
        return writeAll(header.constData(), header.size());
    }
    return writeAll(header.constData(), header.size()) && writeAll(body.constData(), body.size());
}

bool StandardStreams::writeAll(const char *data, qint64 left)
{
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
#ifdef __GLIBC__
    // A large block (a document's text, its bytes, a message, the JSON of its findings) is
    // mapped of its own and unmapped when freed. By default glibc raises that bound to the
    // largest block freed, and then keeps such blocks in the heaps of the threads, where
    // malloc_trim() does not give back what is free at their top: tens of MiB a document.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    StandardStreams streams;
    LanguageServer server(std::move(configuration),
                          [&streams](const QByteArray &body) { return streams.write(body); });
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
