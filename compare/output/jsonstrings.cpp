#include "output/jsonstrings.h"

#include "core/showntext.h"

#include <QJsonDocument>

namespace XmlLineBreaks {

int JsonStrings::add(const QString &string)
{
    m_array.append(string);
    return m_array.size() - 1;
}

void JsonStrings::escape()
{
    m_json = QJsonDocument(m_array).toJson(QJsonDocument::Compact);
    escapeForTerminals(m_json);
    // Compact, the array is "[" its strings joined by "," "]": a string ends at the first
    // quote that is not escaped, and inside a string each backslash escapes what follows it.
    m_ends.clear();
    m_ends.reserve(m_array.size());
    const char *const text = m_json.constData();
    const int size = m_json.size();
    int at = 1;
    while (at < size - 1) {
        ++at; // the opening quote
        while (at < size && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        ++at; // the closing quote
        m_ends.append(at);
        ++at; // the comma, or the closing bracket
    }
    Q_ASSERT(m_ends.size() == m_array.size());
}

void JsonStrings::appendText(int index, QByteArray &out) const
{
    const int begin = index == 0 ? 1 : m_ends.at(index - 1) + 1;
    out.append(m_json.constData() + begin, m_ends.at(index) - begin);
}

void JsonStrings::clear()
{
    m_array = QJsonArray();
    m_ends.clear();
}

} // namespace XmlLineBreaks
