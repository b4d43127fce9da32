#include "lint/lintrun.h"

#include "core/showntext.h"
#include "lint/checkingthreads.h"
#include "lint/diagnosticwriter.h"
#include "lint/fixdiff.h"
#include "lint/foreignfiles.h"
#include "lint/lintcommand.h"
#include "lint/lintsummary.h"
#include "lint/orderedoutput.h"
#include "lint/sourcelines.h"
#include "lint/workspacepaths.h"

#include <QDir>

#include <QBuffer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace XmlLineBreaks {

namespace {

// What became of one file, for the exit status and the summary at the end.
struct FileResult
{
    LintOutcome outcome = LintOutcome::Clean;
    std::optional<Failure> failure;
    LintCounts counts;
    qint64 fixedBreaks = 0; // --fix --in-place, --diff: written as references

    // A document that does not parse was checked up to its error, which is a diagnostic of
    // its own; one that could not be read at all was not.
    bool unchecked() const { return failure && failure->kind != FailureKind::ParseError; }
};

// What the files one thread worked on came to: the results are added up as they come, rather
// than each kept to the end, and the failures put back in the files' order at the end. A cache
// line or more of its own, so that no thread's totals share one with another's.
struct alignas(64) ThreadTotals
{
    int exitStatus = 0;
    LintCounts counts;
    std::vector<std::pair<int, Failure>> unchecked; // by the file's index
    int fixedFiles = 0;
    qint64 fixedBreaks = 0;

    void add(int index, const FileResult &result)
    {
        exitStatus = qMax(exitStatus, exitStatusOf(result.outcome));
        counts.add(result.counts);
        if (result.unchecked())
            unchecked.emplace_back(index, *result.failure);
        if (result.fixedBreaks > 0) {
            ++fixedFiles;
            fixedBreaks += result.fixedBreaks;
        }
    }
};

class FileLint
{
public:
    FileLint(const LintRunOptions &options, OrderedOutput &output)
        : m_options(options), m_output(output)
    {
    }

    // The writer is the calling thread's own, kept from file to file: messages repeat.
    FileResult run(int index, const LintFile &file, DiagnosticWriter *writer) const
    {
        FileOutput output(m_output, index);
        FileResult result;
        // Once the output is lost, the files left are not read: their findings would be lost.
        if (m_output.failed()) {
            result.outcome = LintOutcome::Error;
            return result;
        }
        LintReport report;
        // The file's text for the formats that show a finding's line, from its bytes.
        std::optional<SourceLines> source;
        QByteArray original; // --diff: the file as it is
        report.read = [&](const QByteArray &bytes) {
            source.emplace(bytes);
            writer->beginFile(&*source);
            original = bytes;
        };
        // The search's own reading of the declaration: the lines need no reader of their own.
        report.encoding = [&](const DocumentEncoding &encoding) {
            if (source)
                source->setEncoding(encoding);
        };
        // --fix --in-place: each file it replaced, in the order of the files.
        report.fixed = [&](qint64 breaks) {
            result.fixedBreaks = breaks;
            if (!m_options.quiet) {
                output.buffer() += shownText(file.displayName).toUtf8() + ": "
                        + counted(breaks, QStringLiteral("break"), QStringLiteral("breaks"))
                                  .toUtf8()
                        + " written as references\n";
            }
        };
        QByteArray fixed; // --diff: the file as the fix would write it
        const auto diffed = [&](LintOutcome outcome) {
            if (outcome != LintOutcome::Found)
                return outcome;
            const QString relative = m_paths.relative(file.displayName);
            const QString error = appendFixDiff(
                    relative.isEmpty() ? m_paths.absolute(file.displayName) : relative, original,
                    fixed, output.buffer());
            if (!error.isEmpty()) {
                report.failed(Failure { FailureKind::Unreadable, error, file.displayName });
                return LintOutcome::Error;
            }
            output.flushIfFull();
            return outcome;
        };
        report.found = [&](const Diagnostic &diagnostic) {
            result.counts.add(diagnostic);
            if (m_options.statistics
                || (m_options.quiet && diagnostic.severity() != Severity::Error))
                return;
            writer->append(file.displayName, diagnostic, output.buffer());
            output.flushIfFull();
        };
        report.failed = [&](const Failure &failure) {
            if (failure.kind == FailureKind::ParseError) {
                Diagnostic parseError;
                parseError.rule = Rule::ParseError;
                result.counts.add(parseError);
                if (!m_options.statistics) {
                    writer->appendParseError(failure, output.buffer());
                    output.flushIfFull();
                }
            }
            output.error(failureText(failure).toUtf8());
            result.failure = failure;
        };
        // A file of another language that shares the extension is not read further; --verbose
        // says so.
        const auto skipped = [&](const QString &language) {
            if (!language.isEmpty() && m_options.verbose) {
                const QString reason =
                        QStringLiteral("skipped: a %1 file, not XML (it does not begin with '<')")
                                .arg(language);
                output.error(failureText(Failure { FailureKind::Note, reason, file.displayName })
                                     .toUtf8());
            }
            return !language.isEmpty();
        };
        const Failure listed { file.errorKind, file.errorString, file.displayName };
        if (!file.errorString.isEmpty() && listed.exitStatus() == 0) {
            output.error(failureText(listed).toUtf8());
        } else if (!file.errorString.isEmpty()) {
            report.failed(listed);
            result.outcome = LintOutcome::Error;
        } else if (file.folder) {
            // Through the folder the walk found it in, held open until the last of its files
            // is done.
            const HeldFolder::Hold folder = file.folder->holdForFile();
            if (!folder.isValid()) {
                report.failed(Failure { FailureKind::Unreadable, folder.errorString(),
                                        file.displayName });
                result.outcome = LintOutcome::Error;
            } else if (skipped(foreignLanguageAt(folder.handle(), file.name, file.displayName))) {
            } else if (m_options.diff) {
                result.outcome = diffed(fixLiteralBreaksInMemoryAt(
                        folder.handle(), file.name, file.displayName, selectionOf(file), fixed,
                        report, rulesOf(file)));
            } else if (m_options.fixInPlace) {
                result.outcome =
                        fixLiteralBreaksInPlaceAt(folder.handle(), file.name, file.displayName,
                                                  selectionOf(file), report, rulesOf(file));
            } else {
                result.outcome = checkLiteralBreaksAt(folder.handle(), file.name, file.displayName,
                                                      selectionOf(file), report, rulesOf(file));
            }
        } else if (skipped(foreignLanguageOf(file.path, file.displayName))) {
        } else if (m_options.diff) {
            result.outcome = diffed(fixLiteralBreaksInMemory(
                    file.path, file.displayName, selectionOf(file), fixed, report, rulesOf(file)));
        } else if (m_options.fixInPlace) {
            QBuffer nowhere;
            result.outcome = fixLiteralBreaks(file.path, file.displayName, selectionOf(file), true,
                                              nowhere, report, rulesOf(file));
        } else {
            result.outcome = checkLiteralBreaks(file.path, file.displayName, selectionOf(file),
                                                report, rulesOf(file));
        }
        writer->beginFile(nullptr);
        return result;
    }

private:
    const ReadingSelection &selectionOf(const LintFile &file) const
    {
        return file.settings < 0 ? m_options.selection
                                 : m_options.fileSettings.at(file.settings).selection;
    }
    const RuleSet &rulesOf(const LintFile &file) const
    {
        return file.settings < 0 ? m_options.rules : m_options.fileSettings.at(file.settings).rules;
    }

    const LintRunOptions &m_options;
    OrderedOutput &m_output;
    // --diff names the files relative to the working folder, where patch -p1 applies it.
    const WorkspacePaths m_paths { QString(), QDir::currentPath() };
};

} // namespace

int runLint(const QVector<LintFile> &files, const LintRunOptions &options, QIODevice &out,
            QIODevice &err)
{
    CheckingThreads threads(options.jobs);
    return runLint(files, options, out, err, threads);
}

int runLint(const QVector<LintFile> &files, const LintRunOptions &options, QIODevice &out,
            QIODevice &err, CheckingThreads &threads)
{
    const std::unique_ptr<DiagnosticWriter> writer = options.format.makeWriter(options.style);
    OrderedOutput output(out, err, files.size(), writer->separator());
    // A fix writes no document of findings.
    const bool fix = options.fixInPlace || options.diff;
    if (!fix)
        output.writeOut(writer->begin());

    for (const LintFile &file : files) {
        if (file.folder && file.errorString.isEmpty())
            file.folder->expectFile();
    }
    const FileLint lint(options, output);
    const int threadCount = CheckingThreads::threadsFor(files.size(), threads.jobs());
    std::vector<std::unique_ptr<DiagnosticWriter>> writers;
    for (int thread = 0; thread < threadCount; ++thread)
        writers.push_back(options.format.makeWriter(options.style));
    std::vector<ThreadTotals> threadTotals(static_cast<size_t>(threadCount));
    threads.forEachIndex(files.size(), [&](int thread, int i) {
        threadTotals[size_t(thread)].add(i,
                                         lint.run(i, files.at(i), writers[size_t(thread)].get()));
    });

    LintRunSummary summary;
    summary.files = files.size();
    summary.quiet = options.quiet;
    std::vector<std::pair<int, Failure>> unchecked;
    for (const ThreadTotals &thread : threadTotals) {
        summary.exitStatus = qMax(summary.exitStatus, thread.exitStatus);
        summary.counts.add(thread.counts);
        unchecked.insert(unchecked.end(), thread.unchecked.cbegin(), thread.unchecked.cend());
        summary.fixedFiles += thread.fixedFiles;
        summary.fixedBreaks += thread.fixedBreaks;
    }
    std::sort(unchecked.begin(), unchecked.end(),
              [](const std::pair<int, Failure> &a, const std::pair<int, Failure> &b) {
                  return a.first < b.first;
              });
    for (const auto &failure : unchecked)
        summary.unchecked.append(failure.second);
    if (options.statistics)
        output.writeOut(statisticsText(summary.counts).toUtf8());
    else if (!fix)
        output.writeOut(writer->end(summary));
    output.flush();
    // The totals after everything else; a file that could not be read has said so itself.
    QString totals;
    if (!fix && summary.counts.total() > 0)
        totals = summaryText(summary);
    else if (options.fixInPlace && summary.fixedFiles > 0)
        totals = fixSummaryText(summary);
    if (options.totals && !totals.isEmpty() && !output.failed()) {
        output.writeErr((totals + QLatin1Char('\n')).toUtf8());
        output.flush();
    }
    if (output.failed())
        summary.exitStatus = 2;
    if (options.exitZero && summary.exitStatus == 1)
        return 0;
    return summary.exitStatus;
}

} // namespace XmlLineBreaks
