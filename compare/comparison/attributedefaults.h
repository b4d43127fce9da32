#ifndef ATTRIBUTEDEFAULTS_H
#define ATTRIBUTEDEFAULTS_H

#include "text/closeoutsideliterals.h"

#include <QString>
#include <QStringView>
#include <QVector>

namespace XmlLineBreaks {

// A default value that an ATTLIST declaration gives an attribute, as it is written there:
// its references not read, so that what each element that takes it expands can be counted
// (the stream reader gives it, and its DTD's text, with the references expanded).
struct AttributeDefault
{
    QString elementName; // qualified, as the declaration writes it
    QString attributeName;
    QString value;
};

// The defaults of one ATTLIST declaration's text, "<!ATTLIST" to its ">", appended to defaults;
// #FIXED values too, #REQUIRED and #IMPLIED give none. A declaration that a parameter entity
// reference breaks into gives nothing from there on.
void readAttlistDeclaration(QStringView declaration, QVector<AttributeDefault> &defaults);

// Whether the units from at on spell the ASCII text.
template<typename Units>
bool unitsStartWith(const Units &units, qint64 at, QLatin1String text)
{
    if (at + text.size() > units.size)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        if (units.at(at + i) != uint(uchar(text.at(i).toLatin1())))
            return false;
    }
    return true;
}

// Where the text is found from at on in the units, or units.size.
template<typename Units>
qint64 unitsIndexOf(const Units &units, qint64 at, QLatin1String text)
{
    for (; at < units.size; ++at) {
        if (unitsStartWith(units, at, text))
            return at;
    }
    return units.size;
}

// The defaults that the ATTLIST declarations of a prolog give, in the code units of the
// document from first to end (text/codeunits.h), in their order, every declaration of an
// attribute included. Comments, processing instructions and literals are passed over, so that
// no declaration is read out of them; only each declaration's own text is made a string.
template<typename Units>
QVector<AttributeDefault> attributeDefaults(const Units &units, qint64 first, qint64 end)
{
    const QLatin1String attlist("<!ATTLIST");
    QVector<AttributeDefault> defaults;
    end = qMin(end, qint64(units.size));
    qint64 at = first;
    while (at < end) {
        const uint unit = units.at(at);
        qint64 next = at + 1;
        if (unit == '"' || unit == '\'') {
            while (next < end && units.at(next) != unit)
                ++next;
            ++next;
        } else if (unit != '<') {
        } else if (unitsStartWith(units, at, QLatin1String("<!--"))) {
            next = unitsIndexOf(units, at + 4, QLatin1String("-->")) + 3;
        } else if (unitsStartWith(units, at, QLatin1String("<?"))) {
            next = unitsIndexOf(units, at + 2, QLatin1String("?>")) + 2;
        } else if (unitsStartWith(units, at, attlist)) {
            // Its end: just after the first ">" outside its literals.
            next = qMin(closeOutsideLiterals(units, at + attlist.size(), end) + 1, end);
            readAttlistDeclaration(units.text(at, next), defaults);
        }
        at = next;
    }
    return defaults;
}

// The same in a text held whole.
QVector<AttributeDefault> attributeDefaults(QStringView text);

} // namespace XmlLineBreaks

#endif // ATTRIBUTEDEFAULTS_H
