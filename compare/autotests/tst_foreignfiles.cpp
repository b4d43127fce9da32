/*
 * Checks how foreignLanguageOf() tells TypeScript sources from Qt translation files, which share
 * the extension .ts. Each data row gives a file name and its bytes; language() writes them into a
 * temporary folder and compares the answer, an empty string standing for no foreign language. The
 * last test asks about a FIFO and a missing file, where there are no bytes to judge by.
 */
#include "lint/foreignfiles.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace XmlLineBreaks;

// Which files of an XML-family extension are another language's, by their first bytes.
class tst_ForeignFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void language_data();
    void language();
    void fifoLeftToTheCheck();

private:
    // Shared by the rows and the FIFO test, so no row may be called pipe.ts: mkfifo() fails where
    // a file exists.
    QTemporaryDir m_dir;
};

void tst_ForeignFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.ts")));
}

void tst_ForeignFiles::language_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString typeScript = QStringLiteral("TypeScript");
    QTest::newRow("TypeScript") << "app.ts" << QByteArray("interface A {}\n") << typeScript;
    QTest::newRow("extension in capitals") << "APP.TS" << QByteArray("let x = 1;\n") << typeScript;
    // A comment may hold markup: what counts is the first character.
    QTest::newRow("a comment first") << "b.ts" << QByteArray("// <b>\n") << typeScript;
    QTest::newRow("empty") << "empty.ts" << QByteArray() << typeScript;
    QTest::newRow("only white space") << "blank.ts" << QByteArray(" \t\r\n") << typeScript;
    // The literal is in two parts because a hex escape takes in the hex digits after it: the e of
    // export would join \xbf.
    QTest::newRow("a byte-order mark, then code") << "bom.ts"
                                                  << QByteArray("\xef\xbb\xbf"
                                                                "export {}")
                                                  << typeScript;
    // Qt's translation files, however they begin.
    QTest::newRow("Qt translation")
            << "app_de.ts" << QByteArray("<?xml version=\"1.0\"?>\n<TS/>\n") << QString();
    QTest::newRow("white space first") << "lead.ts" << QByteArray("\n\n \t<TS/>") << QString();
    QTest::newRow("white space beyond a read")
            << "far.ts" << QByteArray(10000, ' ') + "<TS/>" << QString();
    QTest::newRow("UTF-8 byte-order mark")
            << "utf8.ts" << QByteArray("\xef\xbb\xbf<TS/>") << QString();
    // The length is given because the bytes hold NULs, at which the constructor would otherwise
    // stop: 2 for the mark and 5 characters of 2 bytes make 12.
    QTest::newRow("UTF-16 little-endian with its mark")
            << "le.ts" << QByteArray("\xff\xfe<\0T\0S\0/\0>\0", 12) << QString();
    QTest::newRow("UTF-16 big-endian without a mark")
            << "be.ts" << QByteArray("\0<\0T\0S\0/\0>", 10) << QString();
    // Other extensions, and a dot in a folder's name, are left to the check.
    QTest::newRow("another extension") << "code.xml" << QByteArray("interface A {}") << QString();
    QTest::newRow("an extension that begins alike")
            << "app.tsx" << QByteArray("interface A {}") << QString();
    // The last letter is U+0173, whose low byte is 0x73, an s: cut to eight bits, the extension
    // would read as ts.
    QTest::newRow("an extension beyond ASCII")
            << QString::fromUtf8("app.t\xC5\xB3") << QByteArray("interface A {}") << QString();
    QTest::newRow("a folder's extension")
            << "folder.ts/readme" << QByteArray("interface A {}") << QString();
}

void tst_ForeignFiles::language()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    const QString path = m_dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Closing flushes the buffered bytes; unflushed, the file could look empty, which counts as
    // TypeScript.
    file.close();
    QCOMPARE(foreignLanguageOf(path, name), expected);
}

void tst_ForeignFiles::fifoLeftToTheCheck()
{
    // Never opened for a wait: the check says what it makes of such a file.
    const QString path = m_dir.filePath(QStringLiteral("pipe.ts"));
    // Nothing writes to this FIFO, so a blocking open for reading would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(foreignLanguageOf(path, QStringLiteral("pipe.ts")), QString());
    QCOMPARE(foreignLanguageOf(m_dir.filePath(QStringLiteral("missing.ts")),
                               QStringLiteral("missing.ts")),
             QString());
}

QTEST_GUILESS_MAIN(tst_ForeignFiles)
#include "tst_foreignfiles.moc"
