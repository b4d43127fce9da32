#include "lint/diagnosticformats.h"
#include "lint/sourceexcerpt.h"
#include "lint/sourcelines.h"

#include <algorithm>
#include <charconv>

namespace XmlLineBreaks {

// The text formats. concise: a line per finding, NAME:LINE:COLUMN: warning: MESSAGE [CODE], the
// line and column left out where the reader gave none. text: the same line, then the finding's
// line of the document with a caret under the place and the fix's text under the caret, as
// clang shows source, in clang's colours on a terminal. In both a parse error is its file's
// failure line on standard error alone.

namespace {

// :LINE:COLUMN into place, as much of it as the reader gave; returns its size.
constexpr int placeSize = 44; // two colons, signs and 19 digits each
int writePlace(const Diagnostic &diagnostic, char (&place)[placeSize])
{
    if (diagnostic.lineNumber <= 0)
        return 0;
    constexpr int half = placeSize / 2;
    char *end = place;
    *end++ = ':';
    end = std::to_chars(end, place + half, diagnostic.lineNumber).ptr;
    if (diagnostic.columnNumber > 0) {
        *end++ = ':';
        end = std::to_chars(end, place + placeSize, diagnostic.columnNumber).ptr;
    }
    return int(end - place);
}

// NAME:LINE:COLUMN, made on the stack and appended once: one finding after another.
void appendPlace(const QByteArray &name, const Diagnostic &diagnostic, QByteArray &out)
{
    out += name;
    char place[placeSize];
    out.append(place, writePlace(diagnostic, place));
}

// NAME:LINE:COLUMN: SEVERITY: MESSAGE [CODE] and the line's end, message the cached
// ": SEVERITY: MESSAGE": sized first and written into the output in one piece.
void appendHeading(const QByteArray &name, const Diagnostic &diagnostic, const QByteArray &message,
                   QByteArray &out)
{
    char place[placeSize];
    const int placeLength = writePlace(diagnostic, place);
    const QLatin1String code = ruleInfo(diagnostic.rule).code;
    const int start = out.size();
    out.resize(start + name.size() + placeLength + message.size() + 2 + code.size() + 2);
    char *at = std::copy_n(name.constData(), name.size(), out.data() + start);
    at = std::copy_n(place, placeLength, at);
    at = std::copy_n(message.constData(), message.size(), at);
    at = std::copy_n(" [", 2, at);
    at = std::copy_n(code.data(), code.size(), at);
    at = std::copy_n("]\n", 2, at);
    Q_ASSERT(at == out.constData() + out.size());
}

void appendCode(const Diagnostic &diagnostic, QByteArray &out)
{
    out += " [";
    out += ruleInfo(diagnostic.rule).code.data();
    out += ']';
}

class ConciseDiagnosticWriter : public DiagnosticWriter
{
public:
    void appendParseError(const Failure &error, QByteArray &out) override
    {
        Q_UNUSED(error);
        Q_UNUSED(out);
    }

    void append(const QString &displayName, const Diagnostic &diagnostic, QByteArray &out) override
    {
        appendHeading(m_texts.fileName(displayName), diagnostic, m_texts.message(diagnostic), out);
    }

private:
    DiagnosticTextCache m_texts;
};

// clang's colours: the place and the message bold, the severity in its colour, the caret and
// the fix's text green.
namespace Sgr {
constexpr char bold[] = "\x1b[1m";
constexpr char reset[] = "\x1b[0m";
constexpr char caret[] = "\x1b[0;1;32m";
constexpr char fix[] = "\x1b[0;32m";
} // namespace Sgr

const char *severityColour(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "\x1b[0;1;31m";
    case Severity::Warning:
        return "\x1b[0;1;35m";
    case Severity::Note:
        return "\x1b[0;1;30m";
    }
    return "\x1b[0;1;35m";
}

// The gutter before a line of source: its number right-aligned in five columns (more where it
// has more digits), then " | "; written straight into the output, for every finding.
constexpr int gutterDigits = 5;

int gutterWidth(qint64 lineNumber)
{
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, lineNumber).ptr - digits);
    return qMax(gutterDigits, count) + 3;
}

// The gutter of width columns, with the line's number, or blank for 0, written at at; returns
// its end.
char *writeGutter(qint64 lineNumber, int width, char *at)
{
    char digits[24];
    const int count = lineNumber > 0
            ? int(std::to_chars(digits, digits + sizeof digits, lineNumber).ptr - digits)
            : 0;
    at = std::fill_n(at, width - 3 - count, ' ');
    at = std::copy_n(digits, count, at);
    return std::copy_n(" | ", 3, at);
}

constexpr char cutMarkUtf8[] = "\xe2\x80\xa6"; // "…", where a shown line is cut

class SourceDiagnosticWriter : public DiagnosticWriter
{
public:
    explicit SourceDiagnosticWriter(const DiagnosticStyle &style) : m_style(style) { }

    void beginFile(SourceLines *source) override { m_source = source; }

    void appendParseError(const Failure &error, QByteArray &out) override
    {
        Q_UNUSED(error);
        Q_UNUSED(out);
    }

    void append(const QString &displayName, const Diagnostic &diagnostic, QByteArray &out) override
    {
        if (m_style.color) {
            out += Sgr::bold;
            appendPlace(m_texts.fileName(displayName), diagnostic, out);
            out += ": ";
            out += severityColour(diagnostic.severity());
            out += severityName(diagnostic.severity()).toUtf8();
            out += ": ";
            out += Sgr::reset;
            out += Sgr::bold;
            // The cached text is ": SEVERITY: MESSAGE": the message is what follows.
            const QByteArray &message = m_texts.message(diagnostic);
            const int start = message.indexOf(": ", 2) + 2;
            out.append(message.constData() + start, message.size() - start);
            appendCode(diagnostic, out);
            out += Sgr::reset;
            out += '\n';
        } else {
            appendHeading(m_texts.fileName(displayName), diagnostic, m_texts.message(diagnostic),
                          out);
        }
        appendSource(diagnostic, out);
    }

private:
    // The finding's line, its caret and its fix's text: sized first, then written into the
    // output in one piece, not by a call for each of their parts.
    void appendSource(const Diagnostic &diagnostic, QByteArray &out)
    {
        if (!m_source || diagnostic.lineNumber <= 0 || diagnostic.columnNumber <= 0)
            return;
        const int gutter = gutterWidth(diagnostic.lineNumber);
        int caretColumn = -1;
        // Nearly every line is ASCII, or UTF-8 of one column a character, and fits: its bytes
        // are written as they are, undecoded.
        BytesAround bytes;
        if (m_source->bytesAround(diagnostic.byteOffset, bytes))
            caretColumn = caretColumnAsIs(bytes, m_style.width - gutter);
        const char *line = bytes.before;
        qsizetype lineSize = bytes.beforeSize + bytes.afterSize;
        bool cutBefore = bytes.cutBefore;
        bool cutAfter = bytes.cutAfter;
        QByteArray shownUtf8;
        if (caretColumn < 0) {
            const LineAround around = m_source->lineAround(diagnostic.byteOffset);
            if (!around.valid)
                return;
            const ShownLine shown = shownLine(around, m_style.width - gutter);
            shownUtf8 = shown.text.toUtf8();
            line = shownUtf8.constData();
            lineSize = shownUtf8.size();
            cutBefore = cutAfter = false; // the shown text has its marks
            caretColumn = shown.caretColumn;
        }
        // ASCII, as every rule's text is: its bytes are its UTF-8, one column a character.
        const QLatin1String replacement = ruleInfo(diagnostic.rule).replacement;
        const bool withFix = diagnostic.hasSafeFix() && !replacement.isEmpty();
        // Under the caret, or as far to the right as the width lets it end.
        const int available = qMax(0, m_style.width - gutter);
        const int fixColumn = qMax(0, qMin(caretColumn, available - int(replacement.size())));
        const auto sgr = [&](const char *code) { return m_style.color ? qstrlen(code) : 0; };
        const qsizetype cutSize = sizeof cutMarkUtf8 - 1;
        const qsizetype size = gutter + (cutBefore ? cutSize : 0) + lineSize
                + (cutAfter ? cutSize : 0) + 1 + gutter + caretColumn + sgr(Sgr::caret) + 1
                + sgr(Sgr::reset) + 1
                + (withFix ? gutter + fixColumn + sgr(Sgr::fix) + replacement.size()
                                   + sgr(Sgr::reset) + 1
                           : 0);
        const int start = out.size();
        out.resize(int(start + size));
        char *at = out.data() + start;
        const auto write = [&at](const char *text, qsizetype length) {
            at = std::copy_n(text, length, at);
        };
        const auto colour = [&](const char *code) {
            if (m_style.color)
                write(code, qstrlen(code));
        };
        at = writeGutter(diagnostic.lineNumber, gutter, at);
        if (cutBefore)
            write(cutMarkUtf8, cutSize);
        write(line, lineSize);
        if (cutAfter)
            write(cutMarkUtf8, cutSize);
        *at++ = '\n';
        at = writeGutter(0, gutter, at);
        at = std::fill_n(at, caretColumn, ' ');
        colour(Sgr::caret);
        *at++ = '^';
        colour(Sgr::reset);
        *at++ = '\n';
        if (withFix) {
            at = writeGutter(0, gutter, at);
            at = std::fill_n(at, fixColumn, ' ');
            colour(Sgr::fix);
            write(replacement.data(), replacement.size());
            colour(Sgr::reset);
            *at++ = '\n';
        }
        Q_ASSERT(at == out.constData() + out.size());
    }

    DiagnosticStyle m_style;
    SourceLines *m_source = nullptr;
    DiagnosticTextCache m_texts;
};

} // namespace

std::unique_ptr<DiagnosticWriter> makeTextDiagnosticWriter(const DiagnosticStyle &style)
{
    return std::make_unique<SourceDiagnosticWriter>(style);
}

std::unique_ptr<DiagnosticWriter> makeConciseDiagnosticWriter(const DiagnosticStyle &)
{
    return std::make_unique<ConciseDiagnosticWriter>();
}

} // namespace XmlLineBreaks
