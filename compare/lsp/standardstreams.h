#ifndef STANDARDSTREAMS_H
#define STANDARDSTREAMS_H

#include "lsp/messageframing.h"
#include "lsp/serverconfiguration.h"
#include "src/readingsink.h"

#include <QObject>
#include <QSocketNotifier>

#include <vector>

namespace XmlLineBreaks {

// The server's end of the pipes: frames read from standard input as they arrive, in the event
// loop of the protocol's thread, and messages written whole to standard output.
class StandardStreams : public QObject
{
    Q_OBJECT
public:
    explicit StandardStreams(QObject *parent = nullptr);

    // Writes the body framed, blocking until all is written; false once the client has closed
    // its end.
    bool write(const QByteArray &body);
    void stop() { m_input.setEnabled(false); }

signals:
    void frameRead(const Frame &frame);
    void inputEnded();

private:
    void readAvailable();
    bool writeAll(const char *data, qint64 size);

    QSocketNotifier m_input;
    FrameDecoder m_decoder;
    std::vector<char> m_chunk; // what one read() fills
    bool m_outputClosed = false;
};

// Serves the language server on standard input and output until the client says exit or
// closes its end; returns the exit status.
int runLanguageServer(std::shared_ptr<ServerConfiguration> configuration);

} // namespace XmlLineBreaks

#endif // STANDARDSTREAMS_H
