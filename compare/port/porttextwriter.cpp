#include "port/porttextwriter.h"

#include "core/showntext.h"
#include "port/portgroups.h"

#include <QTextStream>

namespace XmlLineBreaks {

namespace {

QString placeText(const PortPlace &place)
{
    return QStringLiteral("%1:%2").arg(place.line).arg(place.column);
}

} // namespace

void PortTextWriter::write(const QString &displayName, const QVector<PortDifference> &differences)
{
    const QString name = shownText(displayName);
    for (const PortGroup &group : groupPortDifferences(differences)) {
        const PortDifference &difference = differences.at(group.first);
        m_out << name;
        if (difference.lineNumber > 0)
            m_out << ':' << difference.lineNumber << ':' << difference.columnNumber;
        m_out << ": " << severityName(portRuleInfo(difference.rule).severity) << ": "
              << shownText(difference.message()) << '\n';
        if (group.places.size() < 2)
            continue;
        // The repeats in one note of their own, at the second place.
        const int more = int(group.places.size()) - 1;
        QStringList places;
        for (int i = 1; i < group.places.size() && i <= shownPlaces; ++i)
            places << placeText(group.places.at(i));
        m_out << name << ':' << placeText(group.places.at(1)) << ": note: the same " << more
              << (more == 1 ? " more time, at " : " more times, at ")
              << places.join(QStringLiteral(", "));
        if (more > shownPlaces)
            m_out << " and " << more - shownPlaces << " more";
        m_out << " [" << difference.code() << "]\n";
    }
    m_out.flush();
}

} // namespace XmlLineBreaks
