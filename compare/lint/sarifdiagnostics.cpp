/*
 * Writes the log as a stream: the outer JSON is joined by hand as text, and only the objects
 * inside it are built whole. begin() opens the run and leaves its results array open, append()
 * adds one result for each diagnostic, and end() closes the array and adds the invocation. Results
 * point to their rules by position, so the constructor and begin() both go through allRules() in
 * its order. beginFile() must come before a file's diagnostics, since their snippets are read from
 * the source it sets.
 */
#include "lint/diagnosticformats.h"
#include "lint/rulepages.h"
#include "lint/sourcelines.h"
#include "lint/workspacepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace XmlLineBreaks {

// The diagnostics as one SARIF 2.1.0 log: one run, the tool's rules with their pages, a result
// per diagnostic (a line of its own) with its snippets, its fix as replacements, and the files
// that could not be checked as notifications of the invocation. Files are named relative to
// the workspace (lint/workspacepaths.h), the base %SRCROOT% of the run's originalUriBaseIds.

namespace {

// SARIF's levels are named as the severities are.
QString sarifLevel(Severity severity)
{
    return severityName(severity);
}

const QLatin1String schemaUri("https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
                              "sarif-schema-2.1.0.json");

// Serves both as the uriBaseId of an artifact and as the key in originalUriBaseIds; the two must
// match for a relative URI to be resolved.
const QLatin1String sourceRoot("%SRCROOT%");

// A path as a URI reference, percent-encoded; a colon in its first segment would read as a
// scheme.
QString relativeUri(const QString &path)
{
    QUrl url;
    // DecodedMode takes a percent sign in the path as a plain character, so "100% a.xml" becomes
    // "100%25%20a.xml" and is not misread as already encoded.
    url.setPath(path, QUrl::DecodedMode);
    QString uri = url.toString(QUrl::FullyEncoded);
    const int colon = uri.indexOf(QLatin1Char(':'));
    const int slash = uri.indexOf(QLatin1Char('/'));
    if (colon >= 0 && (slash < 0 || colon < slash))
        uri.prepend(QLatin1String("./"));
    return uri;
}

// A file in the workspace relative to %SRCROOT%; any other as a file: URI, or as it is named
// (standard input).
QJsonObject artifactLocation(const WorkspacePaths &paths, const QString &displayName)
{
    const QString relative = paths.relative(displayName);
    if (!relative.isEmpty())
        return { { QStringLiteral("uri"), relativeUri(relative) },
                 { QStringLiteral("uriBaseId"), sourceRoot } };
    // Standard input is no file on disk, so it must be caught before the last return, which would
    // make a file: URI of it.
    if (displayName == QLatin1String("-"))
        return { { QStringLiteral("uri"), relativeUri(displayName) } };
    return { { QStringLiteral("uri"),
               QUrl::fromLocalFile(paths.absolute(displayName)).toString(QUrl::FullyEncoded) } };
}

// Gives an empty object when the diagnostic has no line, which physicalLocation() and
// replacement() both test for in their own way. The end line and end column are present together
// or not at all.
QJsonObject textRegion(const Diagnostic &diagnostic)
{
    QJsonObject region;
    if (diagnostic.lineNumber <= 0)
        return region;
    // JSON numbers are held as doubles here, which are exact for whole numbers up to 2^53.
    region.insert(QStringLiteral("startLine"), double(diagnostic.lineNumber));
    if (diagnostic.columnNumber > 0)
        region.insert(QStringLiteral("startColumn"), double(diagnostic.columnNumber));
    qint64 endLine = 0;
    qint64 endColumn = 0;
    if (diagnosticEnd(diagnostic, endLine, endColumn)) {
        region.insert(QStringLiteral("endLine"), double(endLine));
        region.insert(QStringLiteral("endColumn"), double(endColumn));
    }
    return region;
}

// A start tag longer than this has no snippet of its own: a tag of a megabyte with thousands
// of breaks would be written once for each.
constexpr qint64 contextSnippetBytes = 4096;

QJsonObject snippet(const QString &text)
{
    return { { QStringLiteral("text"), text } };
}

// Puts the diagnostic's own bytes in region and the wider stretch around them in contextRegion.
// Without a source the offsets are still written, only the snippets are left out.
QJsonObject physicalLocation(const QJsonObject &artifact, const Diagnostic &diagnostic,
                             SourceLines *source)
{
    QJsonObject location { { QStringLiteral("artifactLocation"), artifact } };
    QJsonObject region = textRegion(diagnostic);
    // The byte offsets join the same region as the line and column, and make a region on their own
    // when there is no line.
    if (diagnostic.byteLength > 0) {
        region.insert(QStringLiteral("byteOffset"), double(diagnostic.byteOffset));
        region.insert(QStringLiteral("byteLength"), double(diagnostic.byteLength));
        if (source) {
            region.insert(QStringLiteral("snippet"),
                          snippet(source->text(diagnostic.byteOffset, diagnostic.byteLength)));
        }
    }
    if (!region.isEmpty())
        location.insert(QStringLiteral("region"), region);
    if (diagnostic.contextLength > 0) {
        QJsonObject context { { QStringLiteral("byteOffset"), double(diagnostic.contextOffset) },
                              { QStringLiteral("byteLength"), double(diagnostic.contextLength) } };
        // The limit drops the text but not the region: a context of 4096 bytes still has its
        // snippet, one of 4097 has only its offset and length.
        if (source && diagnostic.contextLength <= contextSnippetBytes) {
            context.insert(
                    QStringLiteral("snippet"),
                    snippet(source->text(diagnostic.contextOffset, diagnostic.contextLength)));
        }
        location.insert(QStringLiteral("contextRegion"), context);
    }
    return location;
}

// An edit of the diagnostic's own bytes is a text replacement at its line and column; any
// other is a binary one, its bytes in Base64, as SARIF asks of a region given in bytes.
QJsonObject replacement(const Diagnostic &diagnostic, const TextEdit &edit)
{
    const QJsonObject region = textRegion(diagnostic);
    // The end must be known as well: a region with a start line but no end would not say which
    // characters the text replaces.
    const bool ownBytes = edit.byteOffset == diagnostic.byteOffset
            && edit.byteLength == diagnostic.byteLength
            && region.contains(QStringLiteral("endLine"));
    if (ownBytes) {
        return { { QStringLiteral("deletedRegion"), region },
                 { QStringLiteral("insertedContent"),
                   QJsonObject { { QStringLiteral("text"), edit.text } } } };
    }
    // The replacement's bytes go out as they are to be written in the file: "&#10;" becomes
    // "JiMxMDs=".
    return { { QStringLiteral("deletedRegion"),
               QJsonObject { { QStringLiteral("byteOffset"), double(edit.byteOffset) },
                             { QStringLiteral("byteLength"), double(edit.byteLength) } } },
             { QStringLiteral("insertedContent"),
               QJsonObject { { QStringLiteral("binary"),
                               QString::fromLatin1(edit.replacement.toBase64()) } } } };
}

// All edits of a diagnostic go into one change of one fix, so that they are applied together. An
// empty array means there is nothing to offer, and append() then leaves the property out.
QJsonArray fixes(const QJsonObject &artifact, const Diagnostic &diagnostic)
{
    if (!diagnostic.hasSafeFix() || diagnostic.fix.edits.isEmpty())
        return {};
    QJsonArray replacements;
    for (const TextEdit &edit : diagnostic.fix.edits)
        replacements.append(replacement(diagnostic, edit));
    const QJsonObject change { { QStringLiteral("artifactLocation"), artifact },
                               { QStringLiteral("replacements"), replacements } };
    const QJsonObject fix {
        { QStringLiteral("description"),
          QJsonObject {
                  { QStringLiteral("text"),
                    QStringLiteral("Write it as %1").arg(replacementText(diagnostic.rule)) } } },
        { QStringLiteral("artifactChanges"), QJsonArray { change } },
    };
    return { fix };
}

QJsonObject ruleDescriptor(const RuleInfo &rule)
{
    return {
        { QStringLiteral("id"), rule.code },
        { QStringLiteral("name"), rule.name },
        { QStringLiteral("shortDescription"),
          QJsonObject { { QStringLiteral("text"), rule.shortDescription } } },
        { QStringLiteral("fullDescription"),
          QJsonObject { { QStringLiteral("text"), rule.fullDescription } } },
        { QStringLiteral("helpUri"), rulePageUri(rule) },
        { QStringLiteral("help"),
          QJsonObject { { QStringLiteral("text"), rulePageText(rule) },
                        { QStringLiteral("markdown"), rulePageMarkdown(rule) } } },
        { QStringLiteral("defaultConfiguration"),
          QJsonObject { { QStringLiteral("level"), sarifLevel(rule.severity) } } },
    };
}

class SarifDiagnosticWriter : public DiagnosticWriter
{
public:
    SarifDiagnosticWriter()
    {
        // The third rule of allRules() gets index 2, its place in the array that begin() writes. A
        // rule must be in that list to have an index, as value() gives 0 for a missing key.
        const QVector<RuleInfo> rules = allRules();
        for (int i = 0; i < rules.size(); ++i)
            m_ruleIndex[int(rules.at(i).rule)] = i;
    }

    // Leaves four levels open, the log, its runs, the run and the results, for end() to close.
    QByteArray begin() const override
    {
        QJsonArray rules;
        for (const RuleInfo &rule : allRules())
            rules.append(ruleDescriptor(rule));
        const QJsonObject driver {
            { QStringLiteral("name"), QCoreApplication::applicationName() },
            { QStringLiteral("version"), QCoreApplication::applicationVersion() },
            { QStringLiteral("informationUri"), documentationUri() + QLatin1String("/README.md") },
            { QStringLiteral("rules"), rules },
        };
        QString base = QUrl::fromLocalFile(m_paths.base()).toString(QUrl::FullyEncoded);
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        const QJsonObject baseIds { { sourceRoot,
                                      QJsonObject { { QStringLiteral("uri"), base } } } };
        QByteArray text = "{\"$schema\":" + jsonString(schemaUri)
                + ",\"version\":\"2.1.0\",\"runs\":[{\"tool\":";
        appendJson({ { QStringLiteral("driver"), driver } }, text);
        text += ",\"originalUriBaseIds\":";
        appendJson(baseIds, text);
        // Columns are declared to count code points, so a character outside the Basic Multilingual
        // Plane is one column, not two; the column numbers of the diagnostics must be counted the
        // same way.
        text += ",\"columnKind\":\"unicodeCodePoints\",\"results\":[";
        return text;
    }
    QByteArray separator() const override { return QByteArrayLiteral(","); }

    // The source is not owned: it must stay valid until the file's last append(), or be replaced
    // by another call. Null turns snippets off.
    void beginFile(SourceLines *source) override { m_source = source; }

    void append(const QString &displayName, const Diagnostic &diagnostic, QByteArray &out) override
    {
        // The test for an empty artifact covers the first call, where an empty display name would
        // equal the initial m_fileName and leave the location unmade.
        if (displayName != m_fileName || m_artifact.isEmpty()) {
            m_fileName = displayName;
            m_artifact = artifactLocation(m_paths, displayName);
        }
        QJsonObject result {
            { QStringLiteral("ruleId"), diagnostic.code() },
            { QStringLiteral("ruleIndex"), m_ruleIndex.value(int(diagnostic.rule)) },
            { QStringLiteral("level"), sarifLevel(diagnostic.severity()) },
            { QStringLiteral("message"),
              QJsonObject { { QStringLiteral("text"), diagnostic.message() } } },
            { QStringLiteral("locations"),
              QJsonArray {
                      QJsonObject { { QStringLiteral("physicalLocation"),
                                      physicalLocation(m_artifact, diagnostic, m_source) } } } },
        };
        const QJsonArray fixList = fixes(m_artifact, diagnostic);
        if (!fixList.isEmpty())
            result.insert(QStringLiteral("fixes"), fixList);
        // SARIF has no result property for an element or attribute name, so they go in the free
        // property bag, which is left out when both are empty.
        QJsonObject properties;
        if (!diagnostic.elementName.isEmpty())
            properties.insert(QStringLiteral("element"), diagnostic.elementName);
        if (!diagnostic.attributeName.isEmpty())
            properties.insert(QStringLiteral("attribute"), diagnostic.attributeName);
        if (!properties.isEmpty())
            result.insert(QStringLiteral("properties"), properties);
        out += separator() + '\n';
        appendJson(result, out);
    }

    QByteArray end(const LintRunSummary &summary) const override
    {
        QJsonArray notifications;
        for (const Failure &failure : summary.unchecked) {
            const QJsonObject location {
                { QStringLiteral("physicalLocation"),
                  QJsonObject { { QStringLiteral("artifactLocation"),
                                  artifactLocation(m_paths, failure.fileName) } } }
            };
            // The two names are given to one arg() call, so that a "%2" in a file name is not
            // itself replaced by the message.
            notifications.append(QJsonObject {
                    { QStringLiteral("level"), QStringLiteral("error") },
                    { QStringLiteral("message"),
                      QJsonObject { { QStringLiteral("text"),
                                      QStringLiteral("%1: %2").arg(failure.fileName,
                                                                   failure.message()) } } },
                    { QStringLiteral("locations"), QJsonArray { location } } });
        }
        // Only unchecked files make the execution unsuccessful; findings alone leave it true,
        // whatever the exit status is.
        QJsonObject invocation { { QStringLiteral("executionSuccessful"),
                                   summary.unchecked.isEmpty() },
                                 { QStringLiteral("exitCode"), summary.exitStatus } };
        if (!notifications.isEmpty())
            invocation.insert(QStringLiteral("toolExecutionNotifications"), notifications);
        // The first bracket closes the results array that begin() opened, which is valid JSON even
        // when no result was written.
        QByteArray text = "\n],\"invocations\":[";
        appendJson(invocation, text);
        // Closes, in this order, the invocations, the run, the runs and the log.
        text += "]}]}\n";
        return text;
    }

private:
    QHash<int, int> m_ruleIndex; // each rule's place in the driver's rules
    WorkspacePaths m_paths;
    SourceLines *m_source = nullptr; // the file's, while its findings are written
    QString m_fileName;
    QJsonObject m_artifact; // its location, made once for its findings
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeSarifDiagnosticWriter(const DiagnosticStyle &)
{
    return std::make_unique<SarifDiagnosticWriter>();
}

} // namespace XmlLineBreaks
