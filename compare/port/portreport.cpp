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

#include <algorithm>
#include <optional>

namespace XmlLineBreaks {

namespace {

// The same readings the other build is asked for: every attribute, narrowed as this one is,
// names left out as here. No configuration file of its own: this build's choices are the
// document's.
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
    for (const QString &name : selection.ignoredElementNames)
        arguments << QStringLiteral("--ignore-element") << name;
    return arguments;
}

// The readings report every attribute of an element, whatever the selection leaves out: the
// attributes it ignores are taken out of each build's readings alike.
void leaveOutIgnoredAttributes(FileReadings &readings, const ReadingSelection &selection)
{
    if (selection.ignoredAttributeNames.isEmpty())
        return;
    for (ReadElement &element : readings.elements) {
        element.attributes.erase(
                std::remove_if(element.attributes.begin(), element.attributes.end(),
                               [&selection](const ReadAttribute &attribute) {
                                   return ReadingSelection::isListed(
                                           selection.ignoredAttributeNames, attribute.name);
                               }),
                element.attributes.end());
    }
}

// The causes the document's settings report; the others are left out.
QVector<PortDifference> reported(QVector<PortDifference> differences, const RuleSet &rules)
{
    differences.erase(std::remove_if(differences.begin(), differences.end(),
                                     [&rules](const PortDifference &difference) {
                                         return !rules.contains(difference.rule);
                                     }),
                      differences.end());
    return differences;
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

PortReport::PortReport(const QString &otherBuild, PortWriter &writer, int otherBuildTimeout)
    : m_otherBuild(otherBuild), m_otherBuildTimeout(otherBuildTimeout), m_writer(writer)
{
}

PortOutcome PortReport::report(const QString &path, const QString &displayName,
                               const LintSettings &settings, QTextStream &err)
{
    return compare(path, -1, displayName, settings, err);
}

PortOutcome PortReport::reportOpened(int handle, const QString &displayName,
                                     const LintSettings &settings, QTextStream &err)
{
    // Opening the descriptor's name opens the file it holds, whatever is at its path now.
    return compare(QStringLiteral("/proc/self/fd/%1").arg(handle), handle, displayName, settings,
                   err);
}

PortOutcome PortReport::compare(const QString &path, int handle, const QString &displayName,
                                const LintSettings &settings, QTextStream &err)
{
    const ReadingSelection &selection = settings.selection;
    OtherBuildRun other;
    // "--" keeps a file name that starts with a dash a file name.
    other.start(m_otherBuild,
                otherArguments(selection)
                        + QStringList { QStringLiteral("--"),
                                        handle >= 0 ? QStringLiteral("-") : path },
                otherBuildOutputLimit(QFileInfo(path).size()), m_otherBuildTimeout, handle);
    std::optional<Failure> ownFailure;
    ReadingsJson own = ownReadings(path, displayName, selection, ownFailure);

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

    FileReadings &ownFile = own.files.first();
    FileReadings &otherFile = theirs.files.first();
    leaveOutIgnoredAttributes(ownFile, selection);
    leaveOutIgnoredAttributes(otherFile, selection);
    PortEvidence evidence(path, selection, settings.rules);
    const QVector<PortDifference> differences =
            reported(ownQtMajor() == 5 ? findPortDifferences(ownFile, otherFile, evidence)
                                       : findPortDifferences(otherFile, ownFile, evidence),
                     settings.rules);
    m_writer.write(displayName, differences);
    return differences.isEmpty() ? PortOutcome::Same : PortOutcome::Differs;
}

} // namespace XmlLineBreaks
