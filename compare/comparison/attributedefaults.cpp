#include "comparison/attributedefaults.h"

namespace XmlLineBreaks {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
}

// Reads one declaration's text from a position on; every step stops at its end.
class DeclarationReader
{
public:
    DeclarationReader(QStringView text, qsizetype at) : m_text(text), m_at(at) { }

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_at); }

    void skipSpaces()
    {
        while (!atEnd() && isSpace(current()))
            ++m_at;
    }

    // Up to a space, or to a character that ends a name in a declaration.
    QString name()
    {
        const qsizetype begin = m_at;
        while (!atEnd() && !isSpace(current()) && current() != QLatin1Char('>')
               && current() != QLatin1Char('(') && current() != QLatin1Char('"')
               && current() != QLatin1Char('\''))
            ++m_at;
        return m_text.mid(begin, m_at - begin).toString();
    }

    // A literal, between its quotes; false where none stands here, or it is not closed.
    bool literal(QString &value)
    {
        const QChar quote = current();
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return false;
        const qsizetype end = m_text.indexOf(quote, m_at + 1);
        if (end < 0)
            return false;
        value = m_text.mid(m_at + 1, end - m_at - 1).toString();
        m_at = end + 1;
        return true;
    }

    // An enumeration's group, "(a|b)"; false where it is not closed.
    bool group()
    {
        const qsizetype end = m_text.indexOf(QLatin1Char(')'), m_at);
        if (end < 0)
            return false;
        m_at = end + 1;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_at;
};

// The attribute definitions of one ATTLIST declaration, the reader past "<!ATTLIST".
void readAttlist(DeclarationReader &reader, QVector<AttributeDefault> &defaults)
{
    reader.skipSpaces();
    const QString element = reader.name();
    while (true) {
        reader.skipSpaces();
        if (reader.atEnd() || reader.current() == QLatin1Char('>')
            || reader.current() == QLatin1Char('%'))
            return;
        const QString attribute = reader.name();
        if (attribute.isEmpty())
            return;
        reader.skipSpaces();
        // Its type: a name, an enumeration, or NOTATION and its enumeration.
        if (reader.current() == QLatin1Char('(')) {
            if (!reader.group())
                return;
        } else if (reader.name() == QLatin1String("NOTATION")) {
            reader.skipSpaces();
            if (reader.current() != QLatin1Char('(') || !reader.group())
                return;
        }
        reader.skipSpaces();
        if (reader.current() == QLatin1Char('#')) {
            if (reader.name() != QLatin1String("#FIXED"))
                continue; // #REQUIRED, #IMPLIED
            reader.skipSpaces();
        }
        QString value;
        if (!reader.literal(value))
            return;
        defaults.append({ element, attribute, value });
    }
}

// A text's characters as code units.
struct TextUnits
{
    QStringView view;
    qint64 size;

    uint at(qint64 i) const { return view.at(qsizetype(i)).unicode(); }
    QString text(qint64 from, qint64 to) const
    {
        return view.mid(qsizetype(from), qsizetype(to - from)).toString();
    }
};

} // namespace

void readAttlistDeclaration(QStringView declaration, QVector<AttributeDefault> &defaults)
{
    DeclarationReader reader(declaration, QLatin1String("<!ATTLIST").size());
    readAttlist(reader, defaults);
}

QVector<AttributeDefault> attributeDefaults(QStringView text)
{
    return attributeDefaults(TextUnits { text, text.size() }, 0, text.size());
}

} // namespace XmlLineBreaks
