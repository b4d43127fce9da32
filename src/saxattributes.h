#ifndef SAXATTRIBUTES_H
#define SAXATTRIBUTES_H

#include <QString>
#include <QXmlAttributes>

// The SAX classes are deprecated in Qt 5.15; the simple reader's attributes are what this
// adapts.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// The simple reader's attributes, for reportChosenAttributes() (attributereport.h), by
// qualified name.
class SaxAttributes
{
public:
    explicit SaxAttributes(const QXmlAttributes &attributes) : m_attributes(attributes) { }

    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        for (int i = 0; i < m_attributes.count(); ++i)
            visit(m_attributes.qName(i), m_attributes.value(i));
    }

    bool find(const QString &qualifiedName, QString &value) const
    {
        const int index = m_attributes.index(qualifiedName);
        value = index >= 0 ? m_attributes.value(index) : QString();
        return index >= 0;
    }

private:
    const QXmlAttributes &m_attributes;
};

QT_WARNING_POP

#endif // SAXATTRIBUTES_H
