#ifndef READINGSELECTION_H
#define READINGSELECTION_H

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which elements and attributes a reading reports: the one name rule of every reading, the
// comparison's pre-scan and the lint. The stream readings compare an element's local name, the
// simple reader and the DOM its qualified name; attributes are looked up by qualified name.
struct ReadingSelection
{
    QStringList elementNames { QStringLiteral("INVALID_ELEMENT"), QStringLiteral("VALID_ELEMENT") };
    QStringList attributeNames { QStringLiteral("TEXT") };
    bool allElements = false; // every element, whatever its name
    bool allAttributes = false; // every attribute the element has, in the reader's order
    // With allAttributes, whether namespace declarations (xmlns, xmlns:p) count as attributes.
    // The readings report them as the readers deliver them; the lint leaves them out, since
    // a line break in a namespace name is no text to keep.
    bool namespaceDeclarations = true;
    // Left out whatever else is chosen (the lint's --ignore-element and --ignore-attribute):
    // elements by local or qualified name, attributes by qualified name.
    QStringList ignoredElementNames;
    QStringList ignoredAttributeNames;

    // The same selection without namespace declarations among all attributes: the lint's.
    ReadingSelection withoutNamespaceDeclarations() const
    {
        ReadingSelection selection = *this;
        selection.namespaceDeclarations = false;
        return selection;
    }

    // Whether a reading takes the element. A name with a colon (xsl:strip-space) is compared
    // with the element's qualified name in every reading; a name without one with the name the
    // reading goes by: the stream readings' local name, the simple reader's and the DOM's
    // qualified one.
    bool selectsElement(QStringView readingName, QStringView qualifiedName) const
    {
        if (isListed(ignoredElementNames, readingName)
            || isListed(ignoredElementNames, qualifiedName))
            return false;
        if (allElements)
            return true;
        for (const QString &elementName : elementNames) {
            const bool prefixed = elementName.contains(QLatin1Char(':'));
            if ((prefixed ? qualifiedName : readingName) == elementName)
                return true;
        }
        return false;
    }

    // For the readings that go by the qualified name.
    bool selectsElement(QStringView qualifiedName) const
    {
        return selectsElement(qualifiedName, qualifiedName);
    }

    // Whether some reading takes the element: the stream readings by its local name, the
    // others by its qualified name.
    bool selectsElementByEitherName(QStringView localName, QStringView qualifiedName) const
    {
        return selectsElement(localName, qualifiedName) || selectsElement(qualifiedName);
    }

    static bool isListed(const QStringList &names, QStringView name)
    {
        for (const QString &listed : names) {
            if (name == listed)
                return true;
        }
        return false;
    }

    static bool isNamespaceDeclaration(QStringView qualifiedName)
    {
        return qualifiedName == QLatin1String("xmlns")
                || qualifiedName.startsWith(QLatin1String("xmlns:"));
    }

    bool selectsAttribute(QStringView qualifiedName) const
    {
        if (isListed(ignoredAttributeNames, qualifiedName))
            return false;
        if (allAttributes)
            return namespaceDeclarations || !isNamespaceDeclaration(qualifiedName);
        for (const QString &attributeName : attributeNames) {
            if (qualifiedName == attributeName)
                return true;
        }
        return false;
    }
};

#endif // READINGSELECTION_H
