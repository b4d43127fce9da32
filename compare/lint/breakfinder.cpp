#include "breakfinder.h"

#include "codeunits.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <array>

namespace {

constexpr Rule breakRules[] = { Rule::LiteralLineFeed, Rule::LiteralCarriageReturnLineFeed,
                                Rule::LiteralCarriageReturn, Rule::LiteralTab };

Diagnostic readerError(const QXmlStreamReader &xml)
{
    Diagnostic error;
    error.rule = Rule::ParseError;
    error.detail = xml.errorString();
    error.lineNumber = xml.lineNumber();
    error.columnNumber = xml.columnNumber();
    return error;
}

Diagnostic unplacedError(const QString &detail)
{
    Diagnostic error;
    error.rule = Rule::ParseError;
    error.detail = detail;
    return error;
}

// One attribute of a start tag as written: its name and its value between the quotes, in
// code units.
struct WrittenAttribute
{
    qint64 nameStart = 0;
    qint64 nameEnd = 0;
    qint64 valueStart = 0;
    qint64 valueEnd = 0;
};

// Reads the attributes of the start tag between at and end, which the reader has proved
// well-formed, one at a time.
template<typename Units>
class StartTagAttributes
{
public:
    StartTagAttributes(const Units &units, qint64 tagStart, qint64 end)
        : m_units(units), m_at(tagStart), m_end(end)
    {
        while (m_at < m_end && !isXmlSpace(unit()) && unit() != '/' && unit() != '>')
            ++m_at;
    }

    enum class Next { Attribute, End, Malformed };

    Next next(WrittenAttribute &attribute)
    {
        skipSpace();
        if (m_at >= m_end)
            return Next::Malformed;
        if (unit() == '/' || unit() == '>')
            return Next::End;
        attribute.nameStart = m_at;
        while (m_at < m_end && !isXmlSpace(unit()) && unit() != '=')
            ++m_at;
        attribute.nameEnd = m_at;
        skipSpace();
        if (m_at >= m_end || unit() != '=')
            return Next::Malformed;
        ++m_at;
        skipSpace();
        if (m_at >= m_end)
            return Next::Malformed;
        const uint quote = m_units.at(m_at++);
        attribute.valueStart = m_at;
        while (m_at < m_end && unit() != quote)
            ++m_at;
        if (m_at >= m_end)
            return Next::Malformed;
        attribute.valueEnd = m_at++;
        return Next::Attribute;
    }

private:
    uint unit() const { return m_units.at(m_at); }
    void skipSpace()
    {
        while (m_at < m_end && isXmlSpace(unit()))
            ++m_at;
    }

    const Units &m_units;
    qint64 m_at;
    const qint64 m_end;
};

class BreakScanner
{
public:
    BreakScanner(const ReadingSelection &selection, const BreakFinderOptions &options,
                 const DocumentEncoding &encoding, const DiagnosticHandler &found)
        : m_selection(selection.withoutNamespaceDeclarations()), m_options(options), m_found(found)
    {
        for (Rule rule : breakRules) {
            m_replacementTexts[size_t(rule)] = replacementText(rule);
            m_replacements[size_t(rule)] = encoding.encode(m_replacementTexts[size_t(rule)]);
        }
    }

    // Continues the reader, which stands at the first start tag.
    template<typename Units, typename Offsets>
    void run(QXmlStreamReader &xml, const Units &units, Offsets offsets, qint64 firstUnit,
             BreakSearch &search)
    {
        LineCursor<Units> lines(units, firstUnit);
        qint64 elementIndex = -1;
        qint64 unplaced = 0;
        for (; !xml.hasError() && !xml.atEnd(); xml.readNext()) {
            if (!xml.isStartElement())
                continue;
            ++elementIndex;
            if (!m_selection.selectsElement(xml.name())
                || m_selection.leavesOutElement(xml.qualifiedName()))
                continue;
            const qint64 end = offsets.unitAt(xml.characterOffset());
            if (end < 2 || end > units.size || units.at(end - 1) != '>') {
                // The tag came from an entity's replacement text: the reader stands just past
                // the reference, at its ';'. Anywhere else, the offsets went wrong.
                if (end < 1 || end > units.size || units.at(end - 1) != ';')
                    ++unplaced;
                continue;
            }
            if (!readStartTag(xml, units, lines, end, elementIndex))
                ++unplaced;
        }
        if (xml.hasError()) {
            search.failed = true;
            search.error = readerError(xml);
        } else if (unplaced > 0) {
            search.failed = true;
            search.error = unplacedError(QStringLiteral("%1 start tags could not be found in the "
                                                        "bytes of the file (encoding %2)")
                                                 .arg(unplaced)
                                                 .arg(search.encoding.name()));
        }
    }

private:
    bool selectsAttribute(QStringView name) const { return m_selection.selectsAttribute(name); }

    // Names repeat from tag to tag: the last one is kept, so that a repeated name is shared,
    // not decoded again.
    template<typename Units>
    QString attributeNameOf(const Units &units, qint64 from, qint64 to)
    {
        const qint64 length = to - from;
        bool same = length == m_lastAttributeName.size();
        for (qint64 i = 0; same && i < length; ++i)
            same = units.at(from + i) == m_lastAttributeName.at(int(i)).unicode();
        if (!same)
            m_lastAttributeName = units.text(from, to);
        return m_lastAttributeName;
    }

    QString elementNameOf(const QXmlStreamReader &xml)
    {
        if (xml.qualifiedName() != m_lastElementName)
            m_lastElementName = xml.qualifiedName().toString();
        return m_lastElementName;
    }

    // The start tag that ends just before end. The reader has proved its syntax.
    template<typename Units>
    bool readStartTag(const QXmlStreamReader &xml, const Units &units, LineCursor<Units> &lines,
                      qint64 end, qint64 elementIndex)
    {
        bool holdsBreaks = false;
        const qint64 begin = startTagBegin(units, end, holdsBreaks);
        if (units.at(begin) != '<')
            return false;
        if (!holdsBreaks)
            return true;
        Diagnostic found;
        found.elementIndex = elementIndex;
        found.contextOffset = units.byteOffset(begin);
        found.contextLength = units.byteOffset(end) - found.contextOffset;
        StartTagAttributes<Units> attributes(units, begin, end);
        WrittenAttribute attribute;
        for (;;) {
            switch (attributes.next(attribute)) {
            case StartTagAttributes<Units>::Next::End:
                return true;
            case StartTagAttributes<Units>::Next::Malformed:
                return false;
            case StartTagAttributes<Units>::Next::Attribute:
                reportBreaks(xml, units, lines, attribute, found);
                break;
            }
        }
    }

    // Each literal break in the value of the attribute, if the selection takes it; found holds
    // what all the tag's findings share.
    template<typename Units>
    void reportBreaks(const QXmlStreamReader &xml, const Units &units, LineCursor<Units> &lines,
                      const WrittenAttribute &attribute, Diagnostic &found)
    {
        bool named = false;
        for (qint64 i = attribute.valueStart; i < attribute.valueEnd; ++i) {
            const uint c = units.at(i);
            if (c != lineFeedUnit && c != carriageReturnUnit && c != tabUnit)
                continue;
            if (!named) {
                named = true;
                found.attributeName =
                        attributeNameOf(units, attribute.nameStart, attribute.nameEnd);
                if (!selectsAttribute(found.attributeName))
                    return;
                if (found.elementName.isNull())
                    found.elementName = elementNameOf(xml);
            }
            qint64 length = 1;
            if (c == lineFeedUnit) {
                found.rule = Rule::LiteralLineFeed;
            } else if (c == tabUnit) {
                found.rule = Rule::LiteralTab;
            } else if (i + 1 < attribute.valueEnd && units.at(i + 1) == lineFeedUnit) {
                found.rule = Rule::LiteralCarriageReturnLineFeed;
                length = 2;
            } else {
                found.rule = Rule::LiteralCarriageReturn;
            }
            found.byteOffset = units.byteOffset(i);
            found.byteLength = units.byteOffset(i + length) - found.byteOffset;
            if (m_options.withPositions) {
                found.columnNumber = lines.columnAt(i);
                found.lineNumber = lines.lineNumber;
            }
            found.fix.applicability = Applicability::Safe;
            // One edit, rewritten in place for each finding: the handler copies what it keeps.
            found.fix.edits.resize(1);
            TextEdit &edit = found.fix.edits.first();
            edit.byteOffset = found.byteOffset;
            edit.byteLength = found.byteLength;
            edit.replacement = m_replacements[size_t(found.rule)];
            edit.text = m_replacementTexts[size_t(found.rule)];
            m_found(found);
            i += length - 1;
        }
    }

    const ReadingSelection m_selection;
    const BreakFinderOptions &m_options;
    const DiagnosticHandler &m_found;
    // Each break rule's reference in the document's encoding, made once.
    std::array<QByteArray, std::size(breakRules)> m_replacements;
    std::array<QString, std::size(breakRules)> m_replacementTexts;
    QString m_lastAttributeName;
    QString m_lastElementName;
};

} // namespace

BreakSearch findLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                              const BreakFinderOptions &options, const DiagnosticHandler &found)
{
    BreakSearch search;
    // Read through a device, so that the reader decodes a piece at a time, not all at once.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    xml.setNamespaceProcessing(options.namespaceProcessing);
    // The encoding is settled once the declaration, if any, has been read. Its name is kept
    // at once: the reader's reference to it does not stay valid.
    QString declaredEncoding;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartDocument)
            declaredEncoding = xml.documentEncoding().toString();
        else if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (xml.hasError()) {
        search.failed = true;
        search.error = readerError(xml);
        return search;
    }
    if (!xml.isStartElement())
        return search; // no element at all: the reader reported that as an error above

    search.encoding = DocumentEncoding::forDocument(bytes, declaredEncoding);
    if (!search.encoding.isValid()) {
        search.failed = true;
        search.error = unplacedError(search.encoding.errorString());
        return search;
    }
    BreakScanner scanner(selection, options, search.encoding, found);
    withCodeUnits(bytes, search.encoding, [&](const auto &units, auto offsets, qint64 firstUnit) {
        scanner.run(xml, units, offsets, firstUnit, search);
    });
    return search;
}
