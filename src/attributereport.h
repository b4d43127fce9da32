#ifndef ATTRIBUTEREPORT_H
#define ATTRIBUTEREPORT_H

#include "src/readingsink.h"

#include <QXmlStreamAttributes>

#include <utility>

// Reports an element's chosen attributes, the same way for every reader: with all attributes,
// each one it has, in the reader's order (namespace declarations left out where the selection
// says so); with a list of names, each name, with an empty value where the element has no such
// attribute. The caller fills in the element's place and name in reported; report is called
// with it once per value.
//
// Attributes is an adapter over one reader's attribute container, with
//     template<typename Visit> void forEach(Visit &&visit) const;  // visit(name, value)
//     bool find(const QString &qualifiedName, QString &value) const; // value empty if not found
template<typename Attributes, typename Report>
void reportChosenAttributes(const Attributes &attributes, const ReadingSelection &selection,
                            ReportedValue &reported, Report &&report)
{
    if (selection.allAttributes) {
        reported.hasAttribute = true;
        const bool everyName = selection.namespaceDeclarations;
        attributes.forEach([&](const QString &name, const QString &value) {
            if (!everyName && ReadingSelection::isNamespaceDeclaration(name))
                return;
            reported.attributeName = name;
            reported.value = value;
            report(std::as_const(reported));
        });
        return;
    }
    for (const QString &attributeName : selection.attributeNames) {
        reported.attributeName = attributeName;
        reported.hasAttribute = attributes.find(attributeName, reported.value);
        report(std::as_const(reported));
    }
}

using ValueTransform = QString (*)(const QString &);

inline QString valueAsRead(const QString &value)
{
    return value;
}

// A stream reader's attributes, each value passed through transform (a reading's own
// rewrite) before it is reported.
class StreamAttributes
{
public:
    explicit StreamAttributes(const QXmlStreamAttributes &attributes,
                              ValueTransform transform = valueAsRead)
        : m_attributes(attributes), m_transform(transform)
    {
    }

    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        for (const QXmlStreamAttribute &attribute : m_attributes)
            visit(attribute.qualifiedName().toString(), m_transform(attribute.value().toString()));
    }

    // The first attribute of that qualified name, as QXmlStreamAttributes::value() finds it.
    bool find(const QString &qualifiedName, QString &value) const
    {
        for (const QXmlStreamAttribute &attribute : m_attributes) {
            if (attribute.qualifiedName() == qualifiedName) {
                value = m_transform(attribute.value().toString());
                return true;
            }
        }
        value = m_transform(QString());
        return false;
    }

private:
    const QXmlStreamAttributes &m_attributes;
    ValueTransform m_transform;
};

#endif // ATTRIBUTEREPORT_H
