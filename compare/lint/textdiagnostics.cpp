#include "lint/diagnosticformats.h"
#include "lint/sourceexcerpt.h"
#include "lint/sourcelines.h"

#include <charconv>

namespace XmlLineBreaks {

// The text formats. concise: a line per finding, NAME:LINE:COLUMN: warning: MESSAGE [CODE], the
// line and column left out where the reader gave none. text: the same line, then the finding's
// line of the document with a caret under the place and the fix's text under the caret, as
// clang shows source, in clang's colours on a terminal. In both a parse error is its file's
// failure line on standard error alone.

namespace {

// NAME:LINE:COLUMN, made on the stack and appended once: one finding after another.
void appendPlace(const QByteArray &name, const Diagnostic &diagnostic, QByteArray &out)
{
    out += name;
    if (diagnostic.lineNumber <= 0)
        return;
    constexpr int half = 22; // a colon, a sign and 19 digits
    char place[2 * half];
    char *end = place;
    *end++ = ':';
    end = std::to_chars(end, place + half, diagnostic.lineNumber).ptr;
    if (diagnostic.columnNumber > 0) {
        *end++ = ':';
        end = std::to_chars(end, place + sizeof place, diagnostic.columnNumber).ptr;
    }
    out.append(place, int(end - place));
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
        appendPlace(m_texts.fileName(displayName), diagnostic, out);
        out += m_texts.message(diagnostic);
        appendCode(diagnostic, out);
        out += '\n';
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

// The gutter of width columns, with the line's number, or blank for 0.
void appendGutter(qint64 lineNumber, int width, QByteArray &out)
{
    char digits[24];
    const int count = lineNumber > 0
            ? int(std::to_chars(digits, digits + sizeof digits, lineNumber).ptr - digits)
            : 0;
    out.append(width - 3 - count, ' ');
    out.append(digits, count);
    out += " | ";
}

// The text as UTF-8 at the output's end; ASCII, nearly every line, without a copy between.
void appendUtf8(const QString &text, QByteArray &out)
{
    const QChar *const units = text.constData();
    const int size = int(text.size());
    for (int at = 0; at < size; ++at) {
        if (units[at].unicode() >= 0x80) {
            out += text.toUtf8();
            return;
        }
    }
    const int start = out.size();
    out.resize(start + size);
    char *const bytes = out.data() + start;
    for (int at = 0; at < size; ++at)
        bytes[at] = char(units[at].unicode());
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
        } else {
            appendPlace(m_texts.fileName(displayName), diagnostic, out);
            out += m_texts.message(diagnostic);
            appendCode(diagnostic, out);
        }
        out += '\n';
        appendSource(diagnostic, out);
    }

private:
    void appendSource(const Diagnostic &diagnostic, QByteArray &out)
    {
        if (!m_source || diagnostic.lineNumber <= 0 || diagnostic.columnNumber <= 0)
            return;
        const int gutter = gutterWidth(diagnostic.lineNumber);
        int caretColumn = -1;
        // Nearly every line is ASCII that fits: its bytes are written as they are, undecoded.
        BytesAround bytes;
        if (m_source->bytesAround(diagnostic.byteOffset, bytes))
            caretColumn = caretColumnAsIs(bytes, m_style.width - gutter);
        if (caretColumn >= 0) {
            appendGutter(diagnostic.lineNumber, gutter, out);
            if (bytes.cutBefore)
                out += cutMarkUtf8;
            out.append(bytes.before, int(bytes.beforeSize + bytes.afterSize));
            if (bytes.cutAfter)
                out += cutMarkUtf8;
        } else {
            const LineAround line = m_source->lineAround(diagnostic.byteOffset);
            if (!line.valid)
                return;
            const ShownLine shown = shownLine(line, m_style.width - gutter);
            appendGutter(diagnostic.lineNumber, gutter, out);
            appendUtf8(shown.text, out);
            caretColumn = shown.caretColumn;
        }
        out += '\n';
        appendGutter(0, gutter, out);
        out.append(caretColumn, ' ');
        if (m_style.color)
            out += Sgr::caret;
        out += '^';
        if (m_style.color)
            out += Sgr::reset;
        out += '\n';
        // ASCII, as every rule's text is: its bytes are its UTF-8, one column a character.
        const QLatin1String replacement = ruleInfo(diagnostic.rule).replacement;
        if (diagnostic.hasSafeFix() && !replacement.isEmpty()) {
            // Under the caret, or as far to the right as the width lets it end.
            const int available = qMax(0, m_style.width - gutter);
            const int fixColumn = qMax(0, qMin(caretColumn, available - int(replacement.size())));
            appendGutter(0, gutter, out);
            out.append(fixColumn, ' ');
            if (m_style.color)
                out += Sgr::fix;
            out.append(replacement.data(), replacement.size());
            if (m_style.color)
                out += Sgr::reset;
            out += '\n';
        }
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
