#include "benchdocument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <functional>
#include <tuple>
#include <set>
#include <vector>

// bench_lsp: times xmllinebreaks-compare --lsp as an editor uses it, on generated documents of
// 1 MB and 10 MB, against the command on the same bytes: from a change to its diagnostics
// (against --check, plus the server's pause after a change), a first hover (against the
// table) and a hover of a version already read, and the server's resident memory with both
// documents open; then, on a document of about 2.9 MB, two hovers of different attributes sent
// at once against one hover alone, each on a new version (the medians, alternated); then the
// first hover of a version on documents of 50 KB and 50 MB, the server's peak memory during it,
// and the time from a hover's cancellation to idle threads; last, the resident memory of a
// server of its own with ten documents of 10 MB open. Exits with 1 when a target is missed.

namespace {

constexpr double diagnosticsPerCheck = 1.3;
constexpr double checkDelaySeconds = 0.150; // LanguageServer::checkDelayMilliseconds
constexpr double firstHoverPerTable = 2;
constexpr double readHoverSeconds = 0.010;
// Two hovers' comparisons run side by side: together well under twice one alone.
constexpr double twoHoversPerHover = 1.5;
constexpr int concurrentElements = 38000; // about 77 bytes a matching element: 2.9 MB
constexpr int concurrentRounds = 4; // at the least, of each
constexpr qint64 memoryFilePart = 3;
constexpr qint64 memoryAllowance = 64 * 1024 * 1024;
// A hover reads the attribute's tag and what its readings need, whatever the document's size.
constexpr int smallHoverElements = 650; // about 50 KB
constexpr int largeHoverElements = 650000; // about 50 MB
constexpr double largeHoverPerSmall = 2;
constexpr double cancelledToIdleSeconds = 0.050;
constexpr qint64 hoverMemoryAllowance = 64 * 1024 * 1024;
// Ten documents of 10 MB open at once: the server holds about one copy of each text.
constexpr int manyDocuments = 10;
constexpr int manyDocumentElements = 130000;
constexpr qint64 manyMemoryFilePart = 2;

// The command timed: this build's, or another's (--command).
QString &commandPath()
{
    static QString path = QStringLiteral(COMPARE_COMMAND_PATH);
    return path;
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

double runSeconds(const QStringList &arguments)
{
    QProcess command;
    command.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    command.start(commandPath(), arguments);
    command.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

double fastest(int repeat, const std::function<double()> &measure)
{
    double best = 1e9;
    for (int i = 0; i < repeat; ++i)
        best = std::min(best, measure());
    return best;
}

// The editor's end of the pipes.
class Client
{
public:
    Client()
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(commandPath(), { QStringLiteral("--lsp") });
        m_server.waitForStarted();
    }
    ~Client()
    {
        request(QStringLiteral("shutdown"), {});
        notify(QStringLiteral("exit"), {});
        m_server.waitForFinished();
    }

    void notify(const QString &method, const QJsonObject &params)
    {
        send({ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
               { QStringLiteral("method"), method },
               { QStringLiteral("params"), params } });
    }
    QJsonObject request(const QString &method, const QJsonObject &params)
    {
        const int id = ask(method, params);
        return next([id](const QJsonObject &message) {
            return !message.contains(QStringLiteral("method"))
                    && message.value(QStringLiteral("id")).toInt() == id;
        });
    }
    // Sends a request without waiting for its answer; its id.
    int ask(const QString &method, const QJsonObject &params)
    {
        const int id = ++m_lastId;
        send({ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
               { QStringLiteral("id"), id },
               { QStringLiteral("method"), method },
               { QStringLiteral("params"), params } });
        return id;
    }
    // Until the answers to all of these requests are in, in any order.
    void waitForResponses(std::set<int> ids)
    {
        next([&ids](const QJsonObject &message) {
            if (!message.contains(QStringLiteral("method")))
                ids.erase(message.value(QStringLiteral("id")).toInt());
            return ids.empty();
        });
    }
    // Until the server has sent them: their head names the document and its version, so that
    // the client's own parse of a large list is not counted.
    void waitForDiagnostics(const QString &uri, int version)
    {
        const QByteArray head =
                "\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\""
                + uri.toUtf8() + "\",\"version\":" + QByteArray::number(version) + ',';
        nextBody(
                [&](const QByteArray &body) { return body.left(head.size() + 32).contains(head); });
    }
    // VmRSS and VmHWM of the server, in bytes.
    std::pair<qint64, qint64> memory() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_server.processId()));
        status.open(QIODevice::ReadOnly);
        qint64 resident = 0;
        qint64 peak = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields.at(0) == "VmRSS:")
                resident = fields.at(1).toLongLong() * 1024;
            if (fields.size() >= 2 && fields.at(0) == "VmHWM:")
                peak = fields.at(1).toLongLong() * 1024;
        }
        return { resident, peak };
    }

    // Starts VmHWM again from VmRSS (Linux's clear_refs), so that the next peak is one's own.
    void clearPeak() const
    {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_server.processId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // The CPU time of all the server's threads so far, in nanoseconds.
    qint64 cpuNanoseconds() const
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_server.processId());
        qint64 total = 0;
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
            if (schedstat.open(QIODevice::ReadOnly))
                total += schedstat.readAll().split(' ').value(0).toLongLong();
        }
        return total;
    }

private:
    void send(const QJsonObject &message)
    {
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        m_server.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    QJsonObject next(const std::function<bool(const QJsonObject &)> &wanted)
    {
        QJsonObject message;
        nextBody([&](const QByteArray &body) {
            message = QJsonDocument::fromJson(body).object();
            return wanted(message);
        });
        return message;
    }
    void nextBody(const std::function<bool(const QByteArray &)> &wanted)
    {
        for (;;) {
            const int end = m_buffer.indexOf("\r\n\r\n");
            const int length = end < 0 ? 0 : m_buffer.mid(15, end - 15).trimmed().toInt();
            if (end >= 0 && m_buffer.size() >= end + 4 + length) {
                const QByteArray body = m_buffer.mid(end + 4, length);
                m_buffer.remove(0, end + 4 + length);
                if (wanted(body))
                    return;
                continue;
            }
            if (!m_server.waitForReadyRead(600000))
                return;
            m_buffer += m_server.readAll();
        }
    }

    QProcess m_server;
    QByteArray m_buffer;
    int m_lastId = 0;
};

QJsonObject position(qint64 line, qint64 character)
{
    return { { QStringLiteral("line"), double(line) },
             { QStringLiteral("character"), double(character) } };
}

// The position of the first VALID_ELEMENT's value of the attribute.
QJsonObject firstValue(const QString &text, const QString &attribute)
{
    const QString start = attribute + QStringLiteral("=\"");
    const int at = text.indexOf(start, text.indexOf(QLatin1String("<VALID_ELEMENT")));
    const int lineStart = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
    return position(text.left(at).count(QLatin1Char('\n')), at - lineStart + start.size());
}

QJsonObject firstTextValue(const QString &text)
{
    return firstValue(text, QStringLiteral("TEXT"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The generated document's bytes; a bench that cannot read them measures nothing.
QByteArray documentBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bench_lsp: %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return file.readAll();
}

// The text opened in the editor as version 1, once its first diagnostics are in.
void openInEditor(Client &client, const QString &uri, const QString &text)
{
    client.notify(QStringLiteral("textDocument/didOpen"),
                  { { QStringLiteral("textDocument"),
                      QJsonObject { { QStringLiteral("uri"), uri },
                                    { QStringLiteral("languageId"), QStringLiteral("xml") },
                                    { QStringLiteral("version"), 1 },
                                    { QStringLiteral("text"), text } } } });
    client.waitForDiagnostics(uri, 1);
}

struct ConcurrentFigures
{
    qint64 bytes = 0;
    double oneHover = 0; // the median
    double twoHovers = 0; // the median, until both are answered
};

// Hovers of VALID_ELEMENT's TEXT alone, and of its TEXT and its ID sent at once, by turns, each
// on a version of its own (the same text sent again), so that each reads the document afresh.
ConcurrentFigures concurrentHovers(Client &client, const QString &path, const QString &uri,
                                   int rounds)
{
    ConcurrentFigures figures;
    const QByteArray bytes = documentBytes(path);
    figures.bytes = bytes.size();
    const QString text = QString::fromUtf8(bytes);
    openInEditor(client, uri, text);
    const auto hoverAt = [&uri](const QJsonObject &where) {
        return QJsonObject { { QStringLiteral("textDocument"),
                               QJsonObject { { QStringLiteral("uri"), uri } } },
                             { QStringLiteral("position"), where } };
    };
    const QJsonObject textHover = hoverAt(firstTextValue(text));
    const QJsonObject idHover = hoverAt(firstValue(text, QStringLiteral("ID")));
    std::vector<double> one;
    std::vector<double> two;
    int version = 1;
    for (int round = 0; round < 2 * rounds; ++round) {
        // A new version, checked before the hovers so that its check does not run beside them.
        client.notify(QStringLiteral("textDocument/didChange"),
                      { { QStringLiteral("textDocument"),
                          QJsonObject { { QStringLiteral("uri"), uri },
                                        { QStringLiteral("version"), ++version } } },
                        { QStringLiteral("contentChanges"),
                          QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } });
        client.waitForDiagnostics(uri, version);
        const bool pair = round % 2 == 1;
        QElapsedTimer timer;
        timer.start();
        std::set<int> ids { client.ask(QStringLiteral("textDocument/hover"), textHover) };
        if (pair)
            ids.insert(client.ask(QStringLiteral("textDocument/hover"), idHover));
        client.waitForResponses(ids);
        (pair ? two : one).push_back(timer.nsecsElapsed() / 1e9);
    }
    client.notify(
            QStringLiteral("textDocument/didClose"),
            { { QStringLiteral("textDocument"), QJsonObject { { QStringLiteral("uri"), uri } } } });
    figures.oneHover = median(one);
    figures.twoHovers = median(two);
    return figures;
}

struct Figures
{
    qint64 bytes = 0;
    double check = 0;
    double diagnostics = 0;
    double table = 0;
    double firstHover = 0;
    double readHover = 0;
};

Figures measure(Client &client, const QString &path, const QString &uri, int repeat)
{
    Figures figures;
    const QByteArray bytes = documentBytes(path);
    figures.bytes = bytes.size();
    const QString text = QString::fromUtf8(bytes);
    figures.table = fastest(repeat, [&] { return runSeconds({ path }); });

    openInEditor(client, uri, text);
    const QJsonObject where = firstTextValue(text);
    int version = 1;
    // A break typed into a value, then taken out again: each change is checked in full. Each
    // change is paired with a --check of the file, so that both meet the machine's load alike.
    std::vector<double> checks;
    std::vector<double> changes;
    for (int round = 0; round < 2 * repeat; ++round) {
        checks.push_back(runSeconds({ QStringLiteral("--check"), path }));
        const bool typing = version % 2 == 1;
        const QJsonObject end =
                typing ? where : position(where.value(QStringLiteral("line")).toInt() + 1, 0);
        QElapsedTimer timer;
        timer.start();
        client.notify(QStringLiteral("textDocument/didChange"),
                      { { QStringLiteral("textDocument"),
                          QJsonObject { { QStringLiteral("uri"), uri },
                                        { QStringLiteral("version"), ++version } } },
                        { QStringLiteral("contentChanges"),
                          QJsonArray { QJsonObject {
                                  { QStringLiteral("range"),
                                    QJsonObject { { QStringLiteral("start"), where },
                                                  { QStringLiteral("end"), end } } },
                                  { QStringLiteral("text"),
                                    typing ? QStringLiteral("\n") : QString() } } } } });
        client.waitForDiagnostics(uri, version);
        changes.push_back(timer.nsecsElapsed() / 1e9);
    }
    figures.check = median(checks);
    figures.diagnostics = median(changes);
    if (version % 2 == 0) { // leave the text as the file has it, for the hover
        client.notify(QStringLiteral("textDocument/didChange"),
                      { { QStringLiteral("textDocument"),
                          QJsonObject { { QStringLiteral("uri"), uri },
                                        { QStringLiteral("version"), ++version } } },
                        { QStringLiteral("contentChanges"),
                          QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } });
        client.waitForDiagnostics(uri, version);
    }
    const QJsonObject hover { { QStringLiteral("textDocument"),
                                QJsonObject { { QStringLiteral("uri"), uri } } },
                              { QStringLiteral("position"), where } };
    QElapsedTimer timer;
    timer.start();
    client.request(QStringLiteral("textDocument/hover"), hover);
    figures.firstHover = timer.nsecsElapsed() / 1e9;
    figures.readHover = fastest(repeat, [&] {
        QElapsedTimer again;
        again.start();
        client.request(QStringLiteral("textDocument/hover"), hover);
        return again.nsecsElapsed() / 1e9;
    });
    return figures;
}

// The position of the last VALID_ELEMENT's TEXT value: the hover that passes the whole text.
QJsonObject lastTextValue(const QString &text)
{
    const QString start = QStringLiteral("TEXT=\"");
    const int at = text.indexOf(start, text.lastIndexOf(QLatin1String("<VALID_ELEMENT")));
    const int lineStart = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
    return position(text.left(at).count(QLatin1Char('\n')), at - lineStart + start.size());
}

struct HoverSizeFigures
{
    qint64 smallBytes = 0;
    qint64 largeBytes = 0;
    double smallHover = 0; // the fastest first hover of a version, at the first element
    double largeHover = 0;
    double largeLastHover = 0; // at the last element
    double cancelledToIdle = 0; // from the cancellation of a hover at the last element
    qint64 residentBefore = 0; // before a first hover at the large document's last element
    qint64 peakDuring = 0; // the peak while that hover was read
};

// A first hover on a new version of each document, and a cancelled one on the large one.
HoverSizeFigures hoverSizes(Client &client, const QTemporaryDir &folder, int repeat)
{
    HoverSizeFigures figures;
    int version = 1;
    // With peak set, the server's highest resident memory while it reads the hover.
    const auto firstHover = [&](const QString &uri, const QJsonObject &where,
                                qint64 *peak = nullptr) {
        // A new version (a space typed and taken out again would do as well), checked first.
        client.notify(QStringLiteral("textDocument/didChange"),
                      { { QStringLiteral("textDocument"),
                          QJsonObject { { QStringLiteral("uri"), uri },
                                        { QStringLiteral("version"), ++version } } },
                        { QStringLiteral("contentChanges"),
                          QJsonArray { QJsonObject {
                                  { QStringLiteral("range"),
                                    QJsonObject { { QStringLiteral("start"), position(0, 0) },
                                                  { QStringLiteral("end"), position(0, 0) } } },
                                  { QStringLiteral("text"), QString() } } } } });
        client.waitForDiagnostics(uri, version);
        // A request the server answers at once: its thread has let the check's findings go.
        client.request(QStringLiteral("xml/none"), {});
        const QJsonObject hover { { QStringLiteral("textDocument"),
                                    QJsonObject { { QStringLiteral("uri"), uri } } },
                                  { QStringLiteral("position"), where } };
        if (peak) {
            figures.residentBefore = client.memory().first;
            client.clearPeak();
        }
        QElapsedTimer timer;
        timer.start();
        client.request(QStringLiteral("textDocument/hover"), hover);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (peak)
            *peak = client.memory().second;
        return seconds;
    };
    QString large;
    QString largeUri;
    for (const int elements : { smallHoverElements, largeHoverElements }) {
        BenchDocumentOptions options;
        options.matchingElements = elements;
        const QString path = folder.filePath(QStringLiteral("hover-%1.xml").arg(elements));
        writeBenchDocument(path, options);
        const QByteArray bytes = documentBytes(path);
        const QString text = QString::fromUtf8(bytes);
        const QString uri = QStringLiteral("file:///bench/hover-%1.xml").arg(elements);
        version = 1;
        openInEditor(client, uri, text);
        const QJsonObject where = firstTextValue(text);
        if (elements == smallHoverElements) {
            figures.smallBytes = bytes.size();
            figures.smallHover = fastest(repeat, [&] { return firstHover(uri, where); });
            continue;
        }
        figures.largeBytes = bytes.size();
        figures.largeHover = fastest(repeat, [&] { return firstHover(uri, where); });
        firstHover(uri, lastTextValue(text), &figures.peakDuring);
        figures.largeLastHover =
                fastest(repeat, [&] { return firstHover(uri, lastTextValue(text)); });
        large = text;
        largeUri = uri;
    }
    // Cancelled at once: the time until the server's threads are idle (no 0.5 ms of CPU in a
    // 5 ms window).
    figures.cancelledToIdle = 1e9;
    for (int round = 0; round < repeat; ++round) {
        firstHover(largeUri, position(0, 0)); // a new version, checked, its hover short
        const QJsonObject hover { { QStringLiteral("textDocument"),
                                    QJsonObject { { QStringLiteral("uri"), largeUri } } },
                                  { QStringLiteral("position"), lastTextValue(large) } };
        const int id = client.ask(QStringLiteral("textDocument/hover"), hover);
        QElapsedTimer timer;
        timer.start();
        client.notify(QStringLiteral("$/cancelRequest"), { { QStringLiteral("id"), id } });
        qint64 before = client.cpuNanoseconds();
        for (;;) {
            QThread::usleep(5000);
            const qint64 now = client.cpuNanoseconds();
            if (now - before < 500000)
                break;
            before = now;
        }
        // The window that showed it idle does not count.
        figures.cancelledToIdle =
                std::min(figures.cancelledToIdle, qMax(0.0, timer.nsecsElapsed() / 1e9 - 0.005));
        client.waitForResponses({ id });
    }
    return figures;
}

struct ManyFigures
{
    qint64 bytes = 0; // of all the texts
    qint64 resident = 0;
    qint64 peak = 0;
};

// Ten documents of 10 MB open in a server of their own, each changed once as typing does (a
// line feed into a value) and checked: its resident memory then.
ManyFigures manyDocumentsMemory(const QTemporaryDir &folder)
{
    ManyFigures figures;
    Client client;
    client.request(QStringLiteral("initialize"),
                   { { QStringLiteral("processId"), QJsonValue(QJsonValue::Null) },
                     { QStringLiteral("capabilities"), QJsonObject {} } });
    client.notify(QStringLiteral("initialized"), {});
    for (int document = 0; document < manyDocuments; ++document) {
        BenchDocumentOptions options;
        options.matchingElements = manyDocumentElements;
        options.seed = BenchDocumentOptions::defaultSeed + quint32(document);
        const QString path = folder.filePath(QStringLiteral("many-%1.xml").arg(document));
        writeBenchDocument(path, options);
        const QString text = QString::fromUtf8(documentBytes(path));
        figures.bytes += text.toUtf8().size();
        const QString uri = QStringLiteral("file:///bench/many-%1.xml").arg(document);
        openInEditor(client, uri, text);
        const QJsonObject where = firstTextValue(text);
        client.notify(QStringLiteral("textDocument/didChange"),
                      { { QStringLiteral("textDocument"),
                          QJsonObject { { QStringLiteral("uri"), uri },
                                        { QStringLiteral("version"), 2 } } },
                        { QStringLiteral("contentChanges"),
                          QJsonArray { QJsonObject {
                                  { QStringLiteral("range"),
                                    QJsonObject { { QStringLiteral("start"), where },
                                                  { QStringLiteral("end"), where } } },
                                  { QStringLiteral("text"), QStringLiteral("\n") } } } } });
        client.waitForDiagnostics(uri, 2);
    }
    // A request the server answers at once: its thread has let the last check's findings go.
    client.request(QStringLiteral("xml/none"), {});
    std::tie(figures.resident, figures.peak) = client.memory();
    return figures;
}

bool report(const QString &what, double value, double target, const QString &unit)
{
    const bool met = value <= target;
    out() << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(0)
          << QString::number(value, 'f', 3) << ' ' << unit
          << "  (target <= " << QString::number(target, 'f', 3) << ") " << (met ? "ok" : "MISSED")
          << '\n';
    return met;
}

bool reportMany(const ManyFigures &many)
{
    constexpr double mebibyte = 1024 * 1024;
    out() << '\n'
          << manyDocuments << " documents open, " << QString::number(many.bytes / mebibyte, 'f', 1)
          << " MiB of text\n";
    const bool met = report(
            QStringLiteral("resident memory, ten documents open"), many.resident / mebibyte,
            (manyMemoryFilePart * many.bytes + memoryAllowance) / mebibyte, QStringLiteral("MiB"));
    report(QStringLiteral("peak resident memory (no target)"), many.peak / mebibyte, 1e9,
           QStringLiteral("MiB"));
    out().flush();
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption repeatOption({ QStringLiteral("r"), QStringLiteral("repeat") },
                                          QStringLiteral("Runs per measurement (fastest counts)."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    parser.addOption(repeatOption);
    const QCommandLineOption hoversOption(
            QStringLiteral("hovers-only"),
            QStringLiteral("Only two hovers at once against one (medians of N, 4 at the least)."));
    parser.addOption(hoversOption);
    const QCommandLineOption memoryOption(
            QStringLiteral("memory-only"),
            QStringLiteral("Only the resident memory with ten 10 MB documents open."));
    parser.addOption(memoryOption);
    const QCommandLineOption commandOption(
            QStringLiteral("command"),
            QStringLiteral("Times another build of xmllinebreaks-compare (its --check as well)."),
            QStringLiteral("PATH"));
    parser.addOption(commandOption);
    parser.process(application);
    const int repeat = qMax(1, parser.value(repeatOption).toInt());
    const bool hoversOnly = parser.isSet(hoversOption);
    const bool memoryOnly = parser.isSet(memoryOption);
    if (parser.isSet(commandOption))
        commandPath() = parser.value(commandOption);

    QTemporaryDir folder;
    bool met = true;
    if (memoryOnly) {
        const ManyFigures many = manyDocumentsMemory(folder);
        return reportMany(many) ? 0 : 1;
    }
    qint64 openBytes = 0;
    Client client;
    client.request(QStringLiteral("initialize"),
                   { { QStringLiteral("processId"), QJsonValue(QJsonValue::Null) },
                     { QStringLiteral("capabilities"), QJsonObject {} } });
    client.notify(QStringLiteral("initialized"), {});
    // About 77 bytes a matching element: 1 MB and 10 MB.
    for (const int elements :
         hoversOnly ? std::vector<int>() : std::vector<int> { 13000, 130000 }) {
        BenchDocumentOptions options;
        options.matchingElements = elements;
        const QString path = folder.filePath(QStringLiteral("document-%1.xml").arg(elements));
        writeBenchDocument(path, options);
        const Figures figures =
                measure(client, path, QStringLiteral("file:///bench/%1.xml").arg(elements), repeat);
        openBytes += figures.bytes;
        out() << "\n"
              << elements << " elements, " << QString::number(figures.bytes / 1e6, 'f', 1)
              << " MB; --check " << QString::number(figures.check, 'f', 3) << " s, table "
              << QString::number(figures.table, 'f', 3) << " s\n";
        met &= report(QStringLiteral("didChange to publishDiagnostics"), figures.diagnostics,
                      diagnosticsPerCheck * figures.check + checkDelaySeconds, QStringLiteral("s"));
        if (elements == 13000) {
            met &= report(QStringLiteral("first hover"), figures.firstHover,
                          firstHoverPerTable * figures.table, QStringLiteral("s"));
            met &= report(QStringLiteral("hover of a version read"), figures.readHover,
                          readHoverSeconds, QStringLiteral("s"));
        } else {
            report(QStringLiteral("first hover (no target)"), figures.firstHover, 1e9,
                   QStringLiteral("s"));
            report(QStringLiteral("hover of a version read (no target)"), figures.readHover, 1e9,
                   QStringLiteral("s"));
        }
    }
    if (!hoversOnly) {
        const auto [resident, peak] = client.memory();
        const double target = double(memoryFilePart * openBytes + memoryAllowance) / (1024 * 1024);
        out() << '\n';
        met &= report(QStringLiteral("resident memory, both open"), resident / (1024.0 * 1024),
                      target, QStringLiteral("MiB"));
        report(QStringLiteral("peak resident memory (no target)"), peak / (1024.0 * 1024), target,
               QStringLiteral("MiB"));
    }

    BenchDocumentOptions options;
    options.matchingElements = concurrentElements;
    const QString path = folder.filePath(QStringLiteral("document-concurrent.xml"));
    writeBenchDocument(path, options);
    const ConcurrentFigures hovers =
            concurrentHovers(client, path, QStringLiteral("file:///bench/concurrent.xml"),
                             qMax(concurrentRounds, repeat));
    out() << "\n"
          << concurrentElements << " elements, " << QString::number(hovers.bytes / 1e6, 'f', 1)
          << " MB; one hover " << QString::number(hovers.oneHover, 'f', 3) << " s, two at once "
          << QString::number(hovers.twoHovers, 'f', 3) << " s (medians of "
          << qMax(concurrentRounds, repeat) << ")\n";
    met &= report(QStringLiteral("two hovers at once, per hover alone"),
                  hovers.twoHovers / hovers.oneHover, twoHoversPerHover, QStringLiteral("x"));

    const HoverSizeFigures sizes = hoverSizes(client, folder, repeat);
    out() << "\nfirst hover of a version, " << QString::number(sizes.smallBytes / 1e3, 'f', 0)
          << " KB and " << QString::number(sizes.largeBytes / 1e6, 'f', 1) << " MB\n";
    report(QStringLiteral("first hover, small document (no target)"), sizes.smallHover, 1e9,
           QStringLiteral("s"));
    report(QStringLiteral("first hover, large document (no target)"), sizes.largeHover, 1e9,
           QStringLiteral("s"));
    met &= report(QStringLiteral("first hover, large per small"),
                  sizes.largeHover / sizes.smallHover, largeHoverPerSmall, QStringLiteral("x"));
    report(QStringLiteral("first hover at its last element (no target)"), sizes.largeLastHover, 1e9,
           QStringLiteral("s"));
    met &= report(QStringLiteral("cancelled hover to idle threads"), sizes.cancelledToIdle,
                  cancelledToIdleSeconds, QStringLiteral("s"));
    met &= report(QStringLiteral("peak resident memory during the hover"),
                  sizes.peakDuring / (1024.0 * 1024),
                  double(sizes.residentBefore + hoverMemoryAllowance) / (1024 * 1024),
                  QStringLiteral("MiB"));
    if (!hoversOnly)
        met &= reportMany(manyDocumentsMemory(folder));
    out().flush();
    return met ? 0 : 1;
}
