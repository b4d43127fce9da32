/*
 * Works out how many characters a document's entity references would produce, without building the
 * text. Declared texts are kept by name, each entity's size is computed recursively on first use
 * and cached, and the sizes add up in one running total that stops just past the limit.
 * Declarations must come before counting, since a cached size is not worked out again.
 */
#include "comparison/entityexpansion.h"

namespace XmlLineBreaks {

namespace {

// Deeper than any document nests its entities; a loop is not well-formed, and ends here.
constexpr int deepestEntity = 64;
constexpr qint64 pastLimit = entityExpansionLimit + 1;

qint64 saturatedSum(qint64 a, qint64 b)
{
    return qMin(pastLimit, a + b);
}

qint64 saturatedProduct(qint64 a, qint64 b)
{
    // Dividing first keeps a * b from overflowing: 100,000 characters taken 2,000 times exceed
    // pastLimit / 2,000 = 67,108, so the product is never formed.
    return b != 0 && a > pastLimit / b ? pastLimit : qMin(pastLimit, a * b);
}

} // namespace

void EntityExpansion::declare(const QString &name, const QString &replacementText)
{
    if (!m_texts.contains(name))
        m_texts.insert(name, replacementText);
}

void EntityExpansion::reference(const QString &name)
{
    add(expanded(name, 0));
}

qint64 EntityExpansion::expansionOf(const QString &text)
{
    return textExpansion(text, 0, false);
}

void EntityExpansion::add(qint64 characters)
{
    m_characters = saturatedSum(m_characters, characters);
}

QString EntityExpansion::refusal() const
{
    return QStringLiteral("its entity references expand to more than %1 characters, the most "
                          "the comparison reads")
            .arg(entityExpansionLimit);
}

qint64 EntityExpansion::expanded(const QString &name, int depth)
{
    const auto known = m_sizes.constFind(name);
    if (known != m_sizes.constEnd())
        return known.value();
    const auto declared = m_texts.constFind(name);
    // Not declared here (a predefined entity, or an external one that no reader reads): none.
    if (declared == m_texts.constEnd() || depth > deepestEntity)
        return 0;
    // A loop counts nothing on its way round: the readers refuse it.
    m_sizes.insert(name, 0);
    const qint64 size = textExpansion(declared.value(), depth, true);
    // Replaces the 0 by a fresh insert, since the recursion may have grown m_sizes and left
    // iterators into it invalid.
    m_sizes.insert(name, size);
    return size;
}

qint64 EntityExpansion::textExpansion(const QString &text, int depth, bool withCharacters)
{
    // Repeats are tallied by name, so each distinct entity is looked up once and multiplied: with
    // a as "hello", "x&a;&a;" gives 1 + 5 * 2 = 11, or 10 without its own characters.
    QHash<QString, qint64> references;
    qint64 size = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int end = text.at(i) == QLatin1Char('&') && i + 1 < text.size()
                        && text.at(i + 1) != QLatin1Char('#')
                ? text.indexOf(QLatin1Char(';'), i + 1)
                : -1;
        // An "&" with no ";" after it, or one that opens a character reference, counts as plain
        // text.
        if (end < 0) {
            size += withCharacters;
            continue;
        }
        ++references[text.mid(i + 1, end - i - 1)];
        i = end;
    }
    for (auto reference = references.cbegin(); reference != references.cend(); ++reference) {
        size = saturatedSum(
                size, saturatedProduct(expanded(reference.key(), depth + 1), reference.value()));
    }
    return size;
}

} // namespace XmlLineBreaks
