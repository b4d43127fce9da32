#include "expectedlines.h"
#include "messageform.h"
#include "messagerecorder.h"
#include "xmlreadings.h"

#include <QDirIterator>
#include <QtTest>

// Every file of the W3C XML conformance suite through all four readings: well-formed and
// broken documents, their external entities and DTDs, and the few files that are not XML at
// all. Whatever a file holds, each line written must have its form, and no file may hang.
class tst_Corpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readings_data();
    void readings();

private:
    QString m_folder;
};

namespace {

// The error line of the given reading, or an empty string when it wrote none.
QString errorLineOf(const QStringList &texts, const QString &header)
{
    const int start = texts.indexOf(header);
    for (int at = start + 1; start >= 0 && at < texts.size(); ++at) {
        if (texts.at(at).startsWith(QLatin1Char('\n')))
            break;
        if (texts.at(at).startsWith(ExpectedLines::streamErrorPrefix()))
            return texts.at(at);
    }
    return QString();
}

} // namespace

void tst_Corpus::initTestCase()
{
    m_folder = qEnvironmentVariable("XMLCONF_DIR", QStringLiteral(XMLCONF_DIR));
    if (QFileInfo(m_folder).isDir())
        return;
    const QString missing =
            QStringLiteral("no XML conformance suite at %1 (set XMLCONF_DIR)").arg(m_folder);
    // CI must not pass by reading nothing; a developer's checkout may lack the suite.
    if (qEnvironmentVariableIsSet("CI"))
        QFAIL(qPrintable(missing));
    QSKIP(qPrintable(missing));
}

void tst_Corpus::readings_data()
{
    QTest::addColumn<QString>("path");

    const QDir folder(m_folder);
    QStringList paths;
    QDirIterator files(m_folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    paths.sort();
    QVERIFY2(!paths.isEmpty(), qPrintable(m_folder));
    for (const QString &path : qAsConst(paths))
        QTest::newRow(qPrintable(folder.relativeFilePath(path))) << path;
}

void tst_Corpus::readings()
{
    QFETCH(QString, path);

    MessageRecorder recorder;
    runReadings(path);

    const QString violation = firstFormViolation(recorder.messages());
    QVERIFY2(violation.isEmpty(), qPrintable(violation));

    // Readings 2 and 3 scan the same file with the same reader, so they stop at the same error.
    const QStringList texts = recorder.texts();
    QCOMPARE(errorLineOf(texts, ExpectedLines::header(Reading::Replacement)),
             errorLineOf(texts, ExpectedLines::header(Reading::Plain)));
}

QTEST_GUILESS_MAIN(tst_Corpus)
#include "tst_corpus.moc"
