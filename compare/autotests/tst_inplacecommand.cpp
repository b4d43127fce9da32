#include "commandrun.h"
#include "filestate.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The built command, run from a shell as a user runs it, where the file, its name or the
// output is not what --fix --in-place and the other modes usually meet: each case with the
// status, the message and the file after it (bytes, owner, mode).
class tst_InPlaceCommand : public QObject
{
    Q_OBJECT

private slots:
    void edges_data();
    void edges();
};

namespace {

const QByteArray before("<r><VALID_ELEMENT TEXT=\"a\nb\"/></r>\n");
const QByteArray after("<r><VALID_ELEMENT TEXT=\"a&#10;b\"/></r>\n");
constexpr uint any = ~0u;
// A shell script's status for "this machine cannot do it".
constexpr int cannot = 77;

// About 10 KB, a break in every value: its fixed form is larger.
QByteArray denseDocument()
{
    QByteArray document("<r>\n");
    while (document.size() < 10000)
        document += "<VALID_ELEMENT TEXT=\"a\nb\tc\"/>\n";
    return document + "</r>\n";
}

} // namespace

void tst_InPlaceCommand::edges_data()
{
    QTest::addColumn<QString>("script"); // run by sh in the folder, the command as $CMD
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // a pattern for the whole of standard error
    QTest::addColumn<QString>("file"); // the file looked at after, in the folder
    QTest::addColumn<QByteArray>("bytes"); // its bytes after; empty: not looked at
    QTest::addColumn<uint>("uid"); // any: not looked at
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");

    const QString doc = QStringLiteral("doc.xml");
    QTest::newRow("another user's file, fixed by root")
            << "chown 65534:100 doc.xml && chmod 640 doc.xml && $CMD --fix --in-place doc.xml"
            << true << 1 << QString() << doc << after << 65534u << 100u << 0640u;
    QTest::newRow("a group the user is in")
            << "chown 65534:100 doc.xml && chmod 664 doc.xml && chmod 777 . && "
               "setpriv --reuid=65534 --regid=65534 --groups=100 $CMD --fix --in-place doc.xml"
            << true << 1 << QString() << doc << after << 65534u << 100u << 0664u;
    // The user can write the file, but not give the new one its group.
    QTest::newRow("a group the user is not in")
            << "chown 0:100 doc.xml && chmod 666 doc.xml && chmod 777 . && "
               "setpriv --reuid=65534 --regid=65534 --clear-groups $CMD --fix --in-place doc.xml"
            << true << 2
            << "xmllinebreaks-compare: doc.xml: cannot keep its owner and group \\(user 0, group "
               "100\\): Operation not permitted\n"
            << doc << before << 0u << 100u << 0666u;
    // Written by its owner, not root: the kernel would drop the bit on a write after it is set.
    QTest::newRow("set-user-ID, fixed by its owner")
            << "chown 65534:65534 doc.xml && chmod 4755 doc.xml && chmod 777 . && "
               "setpriv --reuid=65534 --regid=65534 --clear-groups $CMD --fix --in-place doc.xml"
            << true << 1 << QString() << doc << after << 65534u << 65534u << 04755u;
    QTest::newRow("set-group-ID and sticky")
            << "chmod 3644 doc.xml && $CMD --fix --in-place doc.xml" << false << 1 << QString()
            << doc << after << any << any << 03644u;
    QTest::newRow("a FIFO, checked: read once")
            << "mkfifo f && { printf '<r><VALID_ELEMENT TEXT=\"a\\nb\"/></r>' > f & } && "
               "$CMD --check f"
            << false << 1 << "" << doc << before << any << any << any;
    QTest::newRow("a FIFO, in place: refused, never opened")
            << "mkfifo f && $CMD --fix --in-place f" << false << 2
            << "xmllinebreaks-compare: f: is a FIFO, not a regular file; --in-place replaces "
               "regular files only\n"
            << QStringLiteral("f") << QByteArray() << any << any << any;
    QTest::newRow("a device") << "$CMD --fix --in-place /dev/null" << false << 2
                              << "xmllinebreaks-compare: /dev/null: is a character device, not a "
                                 "regular file; --in-place replaces regular files only\n"
                              << doc << before << any << any << any;
    QTest::newRow("a hard link") << "ln doc.xml other.xml && $CMD --fix --in-place doc.xml" << false
                                 << 2 << "xmllinebreaks-compare: doc.xml: has 2 hard links; .*\n"
                                 << doc << before << any << any << any;
    QTest::newRow("a symbolic link")
            << "ln -s doc.xml link.xml && $CMD --fix --in-place link.xml" << false << 2
            << "xmllinebreaks-compare: link.xml: is a symbolic link; .*\n"
            << doc << before << any << any << any;
    // Decoded, the name would be that of the other file, which must stay as it is.
    QTest::newRow("a name that is not UTF-8")
            << "cp doc.xml \"$(printf 'l\\351\\377.xml')\" && "
               "cp doc.xml \"$(printf 'l\\357\\277\\275\\357\\277\\275.xml')\" && "
               "$CMD --fix --in-place \"$(printf 'l\\351\\377.xml')\""
            << false << 2
            << "xmllinebreaks-compare: l\\\\xe9\\\\xff\\.xml: the name is not valid in the "
               "locale's character encoding, so it cannot be opened faithfully\n"
            << QStringLiteral("l\uFFFD\uFFFD.xml") << before << any << any << any;
    // Everything up to the rename succeeds; the rename's failure is said, and the temporary file
    // is removed.
    QTest::newRow("an immutable file")
            << "chattr +i doc.xml || exit 77; $CMD --fix --in-place doc.xml; status=$?; "
               "chattr -i doc.xml; exit $status"
            << true << 2
            << "xmllinebreaks-compare: doc.xml: cannot replace it: Operation not permitted\n"
            << doc << before << any << any << any;
    const QString longest = QString(251, QLatin1Char('n')) + QStringLiteral(".xml");
    QTest::newRow("a 255-byte name")
            << QStringLiteral("mv doc.xml %1 && $CMD --fix --in-place %1").arg(longest) << false
            << 1 << QString() << longest << after << any << any << any;
    QTest::newRow("a full disk")
            << "mkdir disk && { mount -t tmpfs -o size=16k tmpfs disk || exit 77; } && "
               "cp dense.xml disk/doc.xml && $CMD --fix --in-place disk/doc.xml; status=$?; "
               "cp disk/doc.xml doc.xml; ls -A disk >&2; umount disk; exit $status"
            << true << 2
            << "xmllinebreaks-compare: disk/doc.xml: cannot write: No space left on device\n"
               "doc.xml\n"
            << doc << denseDocument() << any << any << any;
    QTest::newRow("the file size limit")
            << "trap '' XFSZ; ulimit -f 12 && $CMD --fix --in-place dense.xml" << false << 2
            << "xmllinebreaks-compare: dense.xml: cannot write: File too large\n"
            << QStringLiteral("dense.xml") << denseDocument() << any << any << any;
    for (const char *mode : { "", "--format json", "--check", "--fix" }) {
        const QString what = *mode ? QString::fromLatin1(mode) : QStringLiteral("table");
        const QString lost = qstrcmp(mode, "--fix") == 0
                ? QStringLiteral("xmllinebreaks-compare: doc.xml: cannot write: %1\n")
                : QStringLiteral("xmllinebreaks-compare: standard output: cannot write: %1\n");
        QTest::newRow(qPrintable(QStringLiteral("%1 to /dev/full").arg(what)))
                << QStringLiteral("$CMD %1 doc.xml > /dev/full").arg(QLatin1String(mode)) << false
                << 2 << lost.arg(QStringLiteral("No space left on device")) << doc << before << any
                << any << any;
        QTest::newRow(qPrintable(QStringLiteral("%1 to a closed output").arg(what)))
                << QStringLiteral("$CMD %1 doc.xml >&-").arg(QLatin1String(mode)) << false << 2
                << lost.arg(QStringLiteral("Bad file descriptor")) << doc << before << any << any
                << any;
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Sparse: said before a byte is read, as a file that one byte array cannot hold.
    for (const char *mode : { "--check", "--fix", "--fix --in-place" }) {
        QTest::newRow(qPrintable(QStringLiteral("2 GiB, %1").arg(QLatin1String(mode))))
                << QStringLiteral("truncate -s 2G big.xml && $CMD %1 big.xml")
                           .arg(QLatin1String(mode))
                << false << 2
                << "xmllinebreaks-compare: big.xml: too large: 2147483648 bytes, and this build "
                   "\\(Qt 5\\) holds at most \\d+ bytes of a document\n"
                << doc << before << any << any << any;
    }
#endif
    QTest::newRow("a closed pipe, SIGPIPE ignored")
            << "trap '' PIPE; { sleep 0.3; $CMD --check dense.xml; echo $? > status; } | true; "
               "exit $(cat status)"
            << false << 2 << "xmllinebreaks-compare: standard output: cannot write: Broken pipe\n"
            << doc << before << any << any << any;
}

void tst_InPlaceCommand::edges()
{
    QFETCH(QString, script);
    QFETCH(bool, needsRoot);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);

    if (needsRoot && ::geteuid() != 0)
        QSKIP("needs root: runs as another user, or gives a file to one");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Qt cannot remove a file whose name it cannot decode.
    const auto removeAll = qScopeGuard([&folder] {
        runCommand(QStringLiteral("rm"), { QStringLiteral("-rf"), folder.path() });
    });
    QVERIFY(writeFile(folder.filePath(QStringLiteral("doc.xml")), before));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("dense.xml")), denseDocument()));

    CommandSetup setup(folder.path());
    setup.environment = environmentWith(
            { QStringLiteral("CMD=" COMMAND_PATH), QStringLiteral("LC_ALL=C.UTF-8") });
    const CommandRun shell =
            runCommand(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script }, setup);
    QString error = QString::fromUtf8(shell.err);
    // The totals of a run that fixed or found something, which tst_fixdiff and tst_lintcommand
    // hold: the edges here are the file's.
    static const QRegularExpression totals(
            QStringLiteral("(^|\n)1 file checked: 1 (fixed, 1 break written as references|"
                           "warning; 1 fixable with --fix)\n$"));
    error.replace(totals, QStringLiteral("\\1"));
    if (shell.status == cannot)
        QSKIP(qPrintable(QStringLiteral("this machine cannot: %1").arg(error)));
    QCOMPARE(shell.signal, 0);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(err));
    QVERIFY2(pattern.match(error).hasMatch(), qPrintable(error));
    QCOMPARE(shell.status, status);

    const FileState state = fileState(QFile::encodeName(folder.filePath(file)), true);
    if (!bytes.isEmpty())
        QCOMPARE(state.bytes, bytes);
    if (uid != any)
        QCOMPARE(state.uid, uid);
    if (gid != any)
        QCOMPARE(state.gid, gid);
    if (mode != any)
        QCOMPARE(state.mode, mode);
    // No temporary file is left in the folder.
    const QStringList hidden = QDir(folder.path()).entryList(QDir::Hidden | QDir::Files);
    for (const QString &name : hidden)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
}

QTEST_GUILESS_MAIN(tst_InPlaceCommand)
#include "tst_inplacecommand.moc"
