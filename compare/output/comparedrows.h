#ifndef COMPAREDROWS_H
#define COMPAREDROWS_H

#include "comparison/documentcomparison.h"

#include <QVector>

namespace XmlLineBreaks {

// What one reading shows for one row, before it is laid out.
struct RowCell
{
    enum Kind {
        NotReported, // blank: the reading did not report the element, or it stopped before it
        Agrees, // "=": the same as the reading to its left
        Absent, // "(none)": the element has no such attribute
        Value,
        Error, // where the reading stopped
        // "(xmlns)": a namespace declaration, which this reading keeps apart from the
        // attributes (the DOM alone reports it as one)
        NamespaceDeclaration,
    };
    Kind kind = NotReported;
    QString text; // the value (quoted where it reads like a mark), or the error
    int focus = 0; // where the value differs from the one it is compared with
};

// The rows of a comparison, as the table and the records show them: one per element and
// attribute in document order, and an "(end)" row after the last where a reading stopped after
// its last value. A reading's error stands on the row after its last value; rows after that are
// blank for it.
class ComparedRows
{
public:
    explicit ComparedRows(const DocumentComparison &comparison);

    int count() const { return int(m_rows.size()); }
    // Null on the "(end)" row.
    const ComparedElement *element(int row) const { return m_rows.at(row).element; }
    const ComparedAttribute *attribute(int row) const { return m_rows.at(row).attribute; }
    RowCell cell(int row, Reading reading) const;
    // Where the row's element or attribute name first differs from a different one on the row
    // before or after it: the part to keep where the name must be cut.
    int elementNameFocus(int row) const;
    int attributeNameFocus(int row) const;
    const DocumentComparison &comparison() const { return m_comparison; }
    // Whether a cell shows namespaceMark(): the key then explains it.
    bool hasNamespaceDeclarations() const;

private:
    struct Row
    {
        const ComparedElement *element = nullptr;
        const ComparedAttribute *attribute = nullptr;
    };

    // The value the reading shows on the row, or null where it shows none.
    const ComparedValue *shownValue(int row, Reading reading) const;
    int focusOf(int row, Reading reading) const;

    const DocumentComparison &m_comparison;
    QVector<Row> m_rows;
    std::array<int, comparedReadingCount> m_errorRows {}; // -1 for a reading that did not stop
};

// The texts of the marks, as the table, the records and their key give them.
QString agreeingMark();
QString absentMark();
QString namespaceMark();
QString endLabel();
QString errorMark(); // before a reading's error in its column

// The element's place as "LINE:COLUMN", or "?" where it is not known.
QString positionText(const ComparedElement &element);

} // namespace XmlLineBreaks

#endif // COMPAREDROWS_H
