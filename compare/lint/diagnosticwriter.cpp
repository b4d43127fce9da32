#include "lint/diagnosticwriter.h"

#include "core/showntext.h"
#include "lint/diagnosticformats.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>

namespace XmlLineBreaks {

const QByteArray &DiagnosticTextCache::message(const Diagnostic &diagnostic)
{
    const auto textOf = [&] {
        return (QLatin1String(": ") + severityName(diagnostic.severity()) + QLatin1String(": ")
                + shownText(diagnostic.message()))
                .toUtf8();
    };
    // A reader's words and an entity's name and place are not part of the key: such messages
    // are made each time (they are rare).
    if (!diagnostic.detail.isEmpty()
        || ruleInfo(diagnostic.rule).messageForm == MessageForm::FromEntity) {
        m_uncached = textOf();
        return m_uncached;
    }
    // A file's findings name their elements and attributes with the same few strings: the
    // entry takes them at its first match, and the next findings match them by their data.
    const auto same = [](QString &kept, const QString &name) {
        if (kept.constData() == name.constData())
            return kept.size() == name.size();
        if (kept != name)
            return false;
        kept = name;
        return true;
    };
    for (int i = 0; i < m_messages.size(); ++i) {
        Entry &entry = m_messages[i];
        if (entry.rule == diagnostic.rule && same(entry.attributeName, diagnostic.attributeName)
            && same(entry.elementName, diagnostic.elementName)) {
            if (i > 0)
                m_messages.move(i, 0);
            return m_messages.constFirst().text;
        }
    }
    if (m_messages.size() == capacity)
        m_messages.removeLast();
    m_messages.prepend(
            { diagnostic.rule, diagnostic.elementName, diagnostic.attributeName, textOf() });
    return m_messages.constFirst().text;
}

const QByteArray &DiagnosticTextCache::fileName(const QString &displayName)
{
    if (displayName != m_fileName || m_fileNameText.isEmpty()) {
        m_fileName = displayName;
        m_fileNameText = shownText(displayName).toUtf8();
    }
    return m_fileNameText;
}

void LintCounts::add(const Diagnostic &diagnostic)
{
    ++perRule[ruleRow(diagnostic.rule)];
    if (diagnostic.hasSafeFix())
        ++fixable;
}

void LintCounts::add(const LintCounts &other)
{
    for (size_t row = 0; row < ruleCount; ++row)
        perRule[row] += other.perRule[row];
    fixable += other.fixable;
}

qint64 LintCounts::total() const
{
    qint64 sum = 0;
    for (const qint64 count : perRule)
        sum += count;
    return sum;
}

qint64 LintCounts::of(Severity severity) const
{
    qint64 sum = 0;
    for (size_t row = 0; row < ruleCount; ++row) {
        if (ruleTable[row].severity == severity)
            sum += perRule[row];
    }
    return sum;
}

void appendNumber(qint64 number, QByteArray &out)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, int(end.ptr - digits));
}

void DiagnosticWriter::appendParseError(const Failure &error, QByteArray &out)
{
    // The reader's words at its place: all a parse error's diagnostic holds.
    Diagnostic diagnostic;
    diagnostic.rule = Rule::ParseError;
    diagnostic.detail = error.reason;
    diagnostic.lineNumber = error.line;
    diagnostic.columnNumber = error.column;
    append(error.fileName, diagnostic, out);
}

void appendJson(const QJsonObject &object, QByteArray &out)
{
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    escapeForTerminals(json);
    out += json;
}

QByteArray jsonString(const QString &text)
{
    QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    escapeForTerminals(array);
    return array.mid(1, array.size() - 2);
}

} // namespace XmlLineBreaks
