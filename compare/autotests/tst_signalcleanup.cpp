#include "commandrun.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// The built command ended by a signal at the moments it has files of its own: an in-place fix
// before and after its new file has a name, the copy of standard input, the language server's
// folder. Nothing of them is left, and the command still ends by the signal.
class tst_SignalCleanup : public QObject
{
    Q_OBJECT

private slots:
    void inPlaceFix_data();
    void inPlaceFix();
    void standardInputCopy_data();
    void standardInputCopy();
    void languageServerFolder_data();
    void languageServerFolder();
    void ignoredSignal_data();
    void ignoredSignal();
};

Q_DECLARE_METATYPE(QList<int>)

namespace {

const QByteArray before("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>\n");

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fix's gate (XML_FIX_GATE): both FIFOs held open here for reading and writing, so that
// neither side's open waits for the other.
class FixGate
{
public:
    explicit FixGate(const QString &folder) : m_folder(folder)
    {
        for (const char *name : { "begun", "go" }) {
            const QByteArray path = QFile::encodeName(folder + QLatin1Char('/')) + name;
            if (::mkfifo(path.constData(), 0600) != 0)
                return;
        }
        m_begun = ::open(QFile::encodeName(folder + QStringLiteral("/begun")).constData(),
                         O_RDWR | O_CLOEXEC);
        m_go = ::open(QFile::encodeName(folder + QStringLiteral("/go")).constData(),
                      O_RDWR | O_CLOEXEC);
    }
    ~FixGate()
    {
        for (int handle : { m_begun, m_go }) {
            if (handle >= 0)
                ::close(handle);
        }
    }

    bool isValid() const { return m_begun >= 0 && m_go >= 0; }

    // The step the command has come to, or 0 if it ended first.
    char nextStep(QProcess &process) const
    {
        QEventLoop loop;
        QSocketNotifier notifier(m_begun, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         &loop, &QEventLoop::quit);
        if (process.state() == QProcess::Running)
            loop.exec();
        char step = 0;
        pollfd ready { m_begun, POLLIN, 0 };
        if (::poll(&ready, 1, 0) == 1 && ::read(m_begun, &step, 1) != 1)
            step = 0;
        return step;
    }

    void letGo() const
    {
        const char byte = 'g';
        QCOMPARE(::write(m_go, &byte, 1), ssize_t(1));
    }

private:
    QString m_folder;
    int m_begun = -1;
    int m_go = -1;
};

// Starts the fix of doc.xml in folder, held at its gate, and brings it to step.
bool fixUpTo(QProcess &process, const FixGate &gate, const QString &folder, char step)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XML_FIX_GATE"), folder + QStringLiteral("/gate"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder + QStringLiteral("/tree"));
    process.start(
            QStringLiteral(COMMAND_PATH),
            { QStringLiteral("--fix"), QStringLiteral("--in-place"), QStringLiteral("doc.xml") });
    if (!process.waitForStarted(-1))
        return false;
    for (char reached = gate.nextStep(process); reached != 0; reached = gate.nextStep(process)) {
        if (reached == step)
            return true;
        gate.letGo();
    }
    return false;
}

// Starts the command with arguments, its temporary files in temporary; with ignored ignored, as
// nohup starts a command, where it is not 0.
bool startWithTemporaries(QProcess &process, const QTemporaryDir &temporary,
                          const QStringList &arguments, int ignored = 0)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    process.setProcessEnvironment(environment);
    if (ignored == 0) {
        process.start(QStringLiteral(COMMAND_PATH), arguments);
    } else {
        // The shell's empty trap is an ignored signal, which the command inherits.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList { QStringLiteral("-c"),
                                    QStringLiteral("trap '' %1; exec \"$0\" \"$@\"").arg(ignored),
                                    QStringLiteral(COMMAND_PATH) }
                              + arguments);
    }
    return process.waitForStarted(-1);
}

// Standard input's copy, written for the most part: more than a pipe holds.
bool sendDocument(QProcess &process)
{
    QByteArray document("<r>\n");
    while (document.size() < (1 << 20))
        document += "<VALID_ELEMENT TEXT=\"a\nb\"/>\n";
    process.write(document);
    while (process.bytesToWrite() > 0) {
        if (!process.waitForBytesWritten(-1))
            return false;
    }
    return true;
}

// Initialized: the server and its folder are there.
bool initializeServer(QProcess &process)
{
    const QByteArray initialize =
            R"({"jsonrpc":"2.0","id":1,"method":"initialize",)"
            R"("params":{"processId":null,"rootUri":null,"capabilities":{}}})";
    process.write("Content-Length: " + QByteArray::number(initialize.size()) + "\r\n\r\n"
                  + initialize);
    while (!process.readAllStandardOutput().contains("\"id\":1")) {
        if (!process.waitForReadyRead(-1))
            return false;
    }
    return true;
}

bool endedBy(QProcess &process, int signal)
{
    ::kill(pid_t(process.processId()), signal);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::CrashExit
            && process.exitCode() == signal;
}

} // namespace

void tst_SignalCleanup::inPlaceFix_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<char>("step"); // 'w': written, still unnamed; 'n': named, to be renamed
    QTest::addColumn<bool>("leftBehind"); // the new file, which the next walk names as such

    QTest::newRow("SIGINT, named") << SIGINT << 'n' << false;
    QTest::newRow("SIGTERM, named") << SIGTERM << 'n' << false;
    QTest::newRow("SIGHUP, named") << SIGHUP << 'n' << false;
    QTest::newRow("SIGTERM, unnamed") << SIGTERM << 'w' << false;
    // Nothing could remove a file then: it has no name to leave.
    QTest::newRow("SIGKILL, unnamed") << SIGKILL << 'w' << false;
    // Nor can anything once it is named: it is left, and the next walk of the folder says so.
    QTest::newRow("SIGKILL, named") << SIGKILL << 'n' << true;
}

void tst_SignalCleanup::inPlaceFix()
{
    QFETCH(int, signal);
    QFETCH(char, step);
    QFETCH(bool, leftBehind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("tree")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("gate")));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QVERIFY(write(tree + QStringLiteral("/doc.xml"), before));
    const FixGate gate(dir.filePath(QStringLiteral("gate")));
    QVERIFY(gate.isValid());

    QProcess process;
    QVERIFY2(fixUpTo(process, gate, dir.path(), step), process.readAllStandardError().constData());
    const QStringList during = entriesOf(tree);
    QCOMPARE(during.size(), step == 'n' ? 2 : 1);
    QVERIFY(endedBy(process, signal));
    QFile document(tree + QStringLiteral("/doc.xml"));
    QVERIFY(document.open(QIODevice::ReadOnly));
    QCOMPARE(document.readAll(), before);
    if (!leftBehind) {
        QCOMPARE(entriesOf(tree), QStringList { QStringLiteral("doc.xml") });
        return;
    }

    QStringList left = entriesOf(tree);
    left.removeOne(QStringLiteral("doc.xml"));
    QCOMPARE(left.size(), 1);
    const CommandRun check = runCommand(QStringLiteral(COMMAND_PATH),
                                        { QStringLiteral("--check"), QStringLiteral("tree") },
                                        CommandSetup(dir.path()));
    QCOMPARE(check.status, 2);
    QCOMPARE(QString::fromUtf8(check.err),
             QStringLiteral("xmllinebreaks-compare: tree/%1: left behind by an in-place fix that "
                            "was stopped before it finished; remove it once no fix of the folder "
                            "runs\n1 file checked, 1 could not be: 1 warning; 1 fixable with "
                            "--fix\n")
                     .arg(left.first()));
}

void tst_SignalCleanup::standardInputCopy_data()
{
    QTest::addColumn<int>("signal");
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGKILL })
        QTest::addRow("%s", strsignal(signal)) << signal;
}

// The copy is being written (the command has read from its input, which it does only once the
// copy is open) when the signal comes.
void tst_SignalCleanup::standardInputCopy()
{
    QFETCH(int, signal);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess process;
    QVERIFY(startWithTemporaries(process, temporary,
                                 { QStringLiteral("--all"), QStringLiteral("-") }));
    QVERIFY(sendDocument(process));
    QCOMPARE(entriesOf(temporary.path()), QStringList());
    QVERIFY(endedBy(process, signal));
    QCOMPARE(entriesOf(temporary.path()), QStringList());
}

void tst_SignalCleanup::languageServerFolder_data()
{
    QTest::addColumn<int>("signal");
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        QTest::addRow("%s", strsignal(signal)) << signal;
}

void tst_SignalCleanup::languageServerFolder()
{
    QFETCH(int, signal);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess process;
    QVERIFY(startWithTemporaries(process, temporary, { QStringLiteral("--lsp") }));
    QVERIFY(initializeServer(process));
    const QStringList folders = entriesOf(temporary.path());
    QCOMPARE(folders.size(), 1);
    // As a hover's copy of an editor's text.
    QVERIFY(write(temporary.filePath(folders.first() + QStringLiteral("/hover.xml")), before));
    QVERIFY(endedBy(process, signal));
    QCOMPARE(entriesOf(temporary.path()), QStringList());
}

void tst_SignalCleanup::ignoredSignal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ignored");
    // What the command holds and what it does not: the server's folder, and the copy of
    // standard input where it has no name.
    for (int ignored : { SIGHUP, SIGINT }) {
        QTest::addRow("language server, %s", strsignal(ignored))
                << QStringList { QStringLiteral("--lsp") } << ignored;
        QTest::addRow("standard input, %s", strsignal(ignored))
                << QStringList { QStringLiteral("--all"), QStringLiteral("-") } << ignored;
    }
}

// A signal the command was started with ignored (nohup's SIGHUP, a background job's SIGINT)
// ends nothing; the others still end it, and remove what it holds.
void tst_SignalCleanup::ignoredSignal()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ignored);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess process;
    QVERIFY(startWithTemporaries(process, temporary, arguments, ignored));
    QVERIFY(arguments.contains(QStringLiteral("--lsp")) ? initializeServer(process)
                                                        : sendDocument(process));
    // An ignored signal is dropped as it is sent: the command has it behind it.
    QCOMPARE(::kill(pid_t(process.processId()), ignored), 0);
    QVERIFY(endedBy(process, SIGTERM));
    QCOMPARE(entriesOf(temporary.path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_SignalCleanup)
#include "tst_signalcleanup.moc"
