#include "port/portreport.h"

#include "comparison/documentcomparison.h"
#include "core/failure.h"
#include "output/jsonwriter.h"
#include "port/otherbuild.h"
#include "port/portdifferences.h"
#include "port/portevidence.h"
#include "port/portwriter.h"
#include "port/readingsjson.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace XmlLineBreaks {

namespace {

// The same readings the other build is asked for: every attribute, narrowed as this one is.
QStringList otherArguments(const ReadingSelection &selection)
{
    QStringList arguments { QStringLiteral("--all"), QStringLiteral("--format"),
                            QStringLiteral("json") };
    if (!selection.allElements) {
        for (const QString &name : selection.elementNames)
            arguments << QStringLiteral("--element") << name;
    }
    if (!selection.allAttributes) {
        for (const QString &name : selection.attributeNames)
            arguments << QStringLiteral("--attribute") << name;
    }
    return arguments;
}

// This build's own comparison, written and read back through the JSON the other one gives;
// failure is its failure, where it failed.
ReadingsJson ownReadings(const QString &path, const QString &displayName,
                         const ReadingSelection &selection, std::optional<Failure> &failure)
{
    QByteArray json;
    {
        QBuffer buffer(&json);
        buffer.open(QIODevice::WriteOnly);
        JsonWriter writer(buffer);
        const DocumentComparison comparison = compareDocument(path, displayName, selection);
        failure = comparison.failure;
        writer.write(comparison);
    }
    return parseReadingsJson(json);
}

// The most of the other build's failure that is shown, as of its standard error.
constexpr int longestOtherFailure = 64 * 1024;

} // namespace

PortReport::PortReport(const QString &otherBuild, const ReadingSelection &selection,
                       PortWriter &writer, int otherBuildTimeout)
    : m_otherBuild(otherBuild),
      m_otherBuildTimeout(otherBuildTimeout),
      m_selection(selection),
      m_otherArguments(otherArguments(selection)),
      m_writer(writer)
{
}

PortOutcome PortReport::report(const QString &path, const QString &displayName, QTextStream &err)
{
    return compare(path, -1, displayName, err);
}

PortOutcome PortReport::reportOpened(int handle, const QString &displayName, QTextStream &err)
{
    // Opening the descriptor's name opens the file it holds, whatever is at its path now.
    return compare(QStringLiteral("/proc/self/fd/%1").arg(handle), handle, displayName, err);
}

PortOutcome PortReport::compare(const QString &path, int handle, const QString &displayName,
                                QTextStream &err)
{
    OtherBuildRun other;
    // "--" keeps a file name that starts with a dash a file name.
    other.start(m_otherBuild,
                m_otherArguments
                        + QStringList { QStringLiteral("--"),
                                        handle >= 0 ? QStringLiteral("-") : path },
                otherBuildOutputLimit(QFileInfo(path).size()), m_otherBuildTimeout, handle);
    std::optional<Failure> ownFailure;
    const ReadingsJson own = ownReadings(path, displayName, m_selection, ownFailure);

    if (!own.error.isEmpty() || own.files.size() != 1) {
        writeFailure(err, Failure { FailureKind::OwnComparison, own.error, displayName });
        return PortOutcome::Error;
    }
    QByteArray otherJson;
    QString error;
    const bool succeeded = other.finish(otherJson, error);
    ReadingsJson theirs;
    QString theirFailure;
    // A build whose comparison of the file failed ends with its status, and says why in its
    // JSON too; any other JSON of a build that failed is not read.
    if (succeeded || !otherJson.isEmpty()) {
        theirs = parseReadingsJson(otherJson);
        if (theirs.error.isEmpty() && theirs.files.size() == 1
            && !theirs.files.constFirst().failure.isEmpty()) {
            theirFailure = theirs.files.constFirst().failure.left(longestOtherFailure);
            error.clear();
        } else if (succeeded) {
            error = theirs.error;
            if (error.isEmpty() && theirs.files.size() != 1)
                error = QStringLiteral("it compared %1 files, not one").arg(theirs.files.size());
        }
    }
    // Either side's failure is the file's: what is left of the comparison is no comparison.
    if (ownFailure)
        writeFailure(err, *ownFailure);
    if (!theirFailure.isEmpty() && (!ownFailure || ownFailure->message() != theirFailure))
        error = theirFailure;
    if (!error.isEmpty()) {
        writeFailure(err,
                     Failure { FailureKind::OtherBuild, otherBuildReason(m_otherBuild, error),
                               displayName });
    }
    if (ownFailure || !theirFailure.isEmpty() || !error.isEmpty())
        return PortOutcome::Error;

    const FileReadings &ownFile = own.files.constFirst();
    const FileReadings &otherFile = theirs.files.constFirst();
    PortEvidence evidence(path, m_selection);
    const QVector<PortDifference> differences = ownQtMajor() == 5
            ? findPortDifferences(ownFile, otherFile, evidence)
            : findPortDifferences(otherFile, ownFile, evidence);
    m_writer.write(displayName, differences);
    return differences.isEmpty() ? PortOutcome::Same : PortOutcome::Differs;
}

} // namespace XmlLineBreaks
