#include "lint/breakfinder.h"

#include "lint/entitybreaks.h"
#include "lint/handoff.h"
#include "lint/suppressions.h"
#include "lint/tokenizedattributes.h"
#include "text/codeunits.h"
#include "text/lineends.h"
#include "text/unitsearch.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace XmlLineBreaks {

namespace {

// The units that the rules' characters begin with: those the scan looks for.
template<size_t... I>
constexpr auto leadUnitSet(std::index_sequence<I...>)
{
    return UnitSet<uint(ruleLeadUnits.units[I])...>();
}
using RuleLeadUnits = decltype(leadUnitSet(std::make_index_sequence<ruleLeadUnits.size>()));

// A value is searched in bulk for control characters, where every rule's characters begin.
constexpr bool leadUnitsAreControls()
{
    for (size_t i = 0; i < ruleLeadUnits.size; ++i) {
        if (ruleLeadUnits.units[i] >= 0x20)
            return false;
    }
    return true;
}
static_assert(leadUnitsAreControls(),
              "a rule's characters begin with a control character, which the search looks for");

Diagnostic readerError(const QXmlStreamReader &xml)
{
    Diagnostic error;
    error.rule = Rule::ParseError;
    error.detail = xml.errorString();
    error.lineNumber = xml.lineNumber();
    // The reader gives the column of the last character it read: 0 where it read none on the
    // line (an empty document), where the error stands at the line's first column.
    error.columnNumber = qMax<qint64>(1, xml.columnNumber());
    return error;
}

Diagnostic unplacedError(const QString &detail)
{
    Diagnostic error;
    error.rule = Rule::ParseError;
    error.detail = detail;
    return error;
}

// From this size a document is large: read a piece at a time, on two threads. Below it, a
// thread costs more than it saves.
constexpr qint64 handOffFromBytes = 1 << 20;

// Names repeat from tag to tag, several in turn: the last few are kept, so that a repeated name
// is shared, not decoded again. A name's units are compared with a kept name's characters,
// which match one to one in UTF-16 and, where the units are bytes, in ASCII only: a name with
// a byte beyond ASCII is decoded each time.
class RecentNames
{
public:
    template<typename Units>
    QString nameOf(const Units &units, qint64 from, qint64 to)
    {
        for (const QString &name : m_names) {
            if (matches(units, from, to, name))
                return name;
        }
        QString &oldest = m_names[m_next];
        m_next = (m_next + 1) % m_names.size();
        oldest = units.text(from, to);
        return oldest;
    }

private:
    template<typename Units>
    static bool matches(const Units &units, qint64 from, qint64 to, const QString &name)
    {
        if (to - from != name.size() || name.isNull())
            return false;
        for (qint64 i = from; i < to; ++i) {
            const uint unit = units.at(i);
            if ((Units::unitsAreBytes && unit >= 0x80) || unit != name.at(int(i - from)).unicode())
                return false;
        }
        return true;
    }

    std::array<QString, 8> m_names;
    size_t m_next = 0;
};

// A suppression comment the reader has passed, and where it ends.
struct PassedSuppression
{
    Suppression suppression;
    qint64 characterOffset; // just past the comment's "-->"
};

// A start tag the reader has passed, for the bytes of the tag to be read; or, with no element,
// a suppression that applies to no tag; or, with endOfElement, the end of the element that a
// suppression was written for.
struct PassedStartTag
{
    static constexpr qint64 noElement = -1;
    static constexpr qint64 endOfElement = -2;
    static constexpr qint64 nextTagComment = -3; // a suppression of the next tag, where it stands

    qint64 elementIndex;
    // Just past the tag's '>'; for an element that an entity reference in content brings,
    // just past the reference's ';'.
    qint64 characterOffset;
    // The comment just before; for an element that a reference brings, the suppression of the
    // element whose content holds the reference.
    std::shared_ptr<const PassedSuppression> suppression = {};
    bool selected = true; // whether the selection takes the element
    bool brought = false; // whether a reference in content brings it
    int ordinal = 0; // its place among the elements that the reference brings, from 0
};

// The units of a text held whole: a start tag in an entity's replacement text.
struct TextUnits
{
    static constexpr bool unitsAreBytes = false; // searched a unit at a time: tags are short
    QStringView text;

    qint64 size() const { return text.size(); }
    uint at(qint64 i) const { return text.at(int(i)).unicode(); }
    QString sub(qint64 from, qint64 to) const
    {
        return text.mid(int(from), int(to - from)).toString();
    }
};

// The suppression that the comment the reader stands at writes, if any.
std::shared_ptr<const PassedSuppression> suppressionAt(const QXmlStreamReader &xml)
{
    std::optional<Suppression> suppression = parseSuppression(xml.text());
    if (!suppression)
        return nullptr;
    return std::make_shared<const PassedSuppression>(
            PassedSuppression { std::move(*suppression), xml.characterOffset() });
}

// Suppressions of the next tag, one after another, all hold for it: one suppression at the
// first comment's place.
std::shared_ptr<const PassedSuppression> joined(std::shared_ptr<const PassedSuppression> first,
                                                std::shared_ptr<const PassedSuppression> next)
{
    if (!first)
        return next;
    PassedSuppression both = *first;
    const Suppression &added = next->suppression;
    both.suppression.everyRule = both.suppression.everyRule || added.everyRule;
    both.suppression.rules.unite(added.rules);
    both.suppression.unknownNames += added.unknownNames;
    return std::make_shared<const PassedSuppression>(std::move(both));
}

// What a suppression came to, for the report of one that suppresses nothing.
struct SuppressionUse
{
    RuleSet used;
    bool usedAny = false;

    void add(Rule rule)
    {
        used.insert(rule);
        usedAny = true;
    }
};

// Why the suppression is reported as unused: its words, or empty where it did its work.
QString unusedSuppressionDetail(const Suppression &suppression, const SuppressionUse &use,
                                const QString &misplaced)
{
    if (!suppression.problem.isEmpty())
        return suppression.problem;
    if (!misplaced.isEmpty())
        return misplaced;
    QStringList parts;
    if (!suppression.unknownNames.isEmpty())
        parts.append(QStringLiteral("suppression names no rule: %1 (the rules are %2)")
                             .arg(suppression.unknownNames.join(QLatin1String(", ")),
                                  RuleSet::every().codes().join(QLatin1String(", "))));
    const QString where = suppression.scope == SuppressionScope::File
            ? QStringLiteral("in the file")
            : QStringLiteral("in the next start tag");
    if (suppression.everyRule) {
        if (!use.usedAny)
            parts.append(QStringLiteral("suppression suppresses nothing %1").arg(where));
    } else {
        RuleSet unused = suppression.rules;
        unused.subtract(use.used);
        if (!unused.isEmpty())
            parts.append(QStringLiteral("suppression of %1 suppresses nothing %2")
                                 .arg(unused.codes().join(QLatin1String(", ")), where));
    }
    return parts.join(QLatin1String("; "));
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
        m_at = firstUnitOf(m_units, m_at, m_end, { false, quote });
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
                 const DocumentEncoding &encoding, const DiagnosticHandler &found,
                 TokenizedAttributes &tokenized, EntityBreaks &entities)
        : m_selection(selection.withoutNamespaceDeclarations()),
          m_options(options),
          m_reportUnused(options.rules.contains(Rule::UnusedSuppression)),
          m_found(found),
          m_encoding(encoding),
          m_tokenized(tokenized),
          m_entities(entities),
          m_brought(entities)
    {
    }

    // Continues the reader, which stands at the first start tag. With handOff, the start tags
    // it passes are read on another thread meanwhile.
    template<typename Units, typename Offsets>
    void run(QXmlStreamReader &xml, const Units &units, Offsets offsets, qint64 firstUnit,
             bool handOff, const std::vector<std::shared_ptr<const PassedSuppression>> &prolog,
             BreakSearch &search)
    {
        LineCursor<Units> lines(units, firstUnit);
        // The prolog's suppressions: those of the file hold from the first tag on, one of the
        // next tag holds for the first; each is placed now, while the lines are counted from
        // the start.
        std::shared_ptr<const PassedSuppression> pending;
        for (const std::shared_ptr<const PassedSuppression> &passed : prolog) {
            // A directive that is not known stays where it is, suppressing nothing.
            if (passed->suppression.scope == SuppressionScope::File
                || !passed->suppression.problem.isEmpty()) {
                m_fileSuppressions.push_back({ passed->suppression, SuppressionUse(),
                                               commentDiagnostic(units, offsets, lines, *passed) });
            } else {
                // Its report comes before the first tag's findings, which settles it.
                m_pendingSlots.push_back(m_held.size());
                m_held.append(commentDiagnostic(units, offsets, lines, *passed));
                pending = joined(std::move(pending), passed);
            }
        }
        m_firstUnit = firstUnit;
        m_prologEnd = firstUnit;
        const qint64 firstEnd = offsets.unitAt(xml.characterOffset());
        if (firstEnd > 0 && firstEnd <= units.size)
            m_prologEnd = startTagBegin(units, firstEnd);
        // The prolog's bytes, for the probes of attribute types, from the units at hand: the
        // document is not read or decoded again for them.
        const bool prologFound = firstEnd > 0 && firstEnd <= units.size
                && units.at(firstEnd - 1) == '>' && units.at(m_prologEnd) == '<';
        m_tokenized.setPrologLength(
                [&] { return prologFound ? units.prefixLength(m_prologEnd) : qint64(-1); });
        qint64 unplaced = 0;
        const auto readPassedTag = [&](const PassedStartTag &tag) {
            if (tag.brought) {
                const qint64 end = offsets.unitAt(tag.characterOffset);
                if (end < 1 || end > units.size || units.at(end - 1) != ';')
                    ++unplaced;
                else
                    readBroughtTag(units, lines, end, tag);
                return;
            }
            // The offsets are counted forward: the comment before the tag is placed first,
            // unless it was placed as the reader passed it.
            const int placedSlot = tag.suppression ? takePendingSlot() : -1;
            const Diagnostic comment = tag.suppression && placedSlot < 0
                    ? commentDiagnostic(units, offsets, lines, *tag.suppression)
                    : Diagnostic();
            const qint64 end = offsets.unitAt(tag.characterOffset);
            if (end < 2 || end > units.size || units.at(end - 1) != '>') {
                // The tag came from an entity's replacement text: the reader stands just past
                // the reference, at its ';'. Anywhere else, the offsets went wrong.
                if (end < 1 || end > units.size || units.at(end - 1) != ';')
                    ++unplaced;
                return;
            }
            if (!tag.suppression) {
                if (!readStartTag(units, lines, end, tag.elementIndex))
                    ++unplaced;
                return;
            }
            // The tag's findings wait for the comment's report, which comes before them: its
            // place is kept among the findings held.
            const int slot = placedSlot >= 0 ? placedSlot : m_held.size();
            if (placedSlot < 0)
                m_held.append(comment);
            m_tagSuppression = &tag.suppression->suppression;
            m_tagUse = SuppressionUse();
            if (tag.selected && !readStartTag(units, lines, end, tag.elementIndex))
                ++unplaced;
            m_tagSuppression = nullptr;
            // Where elements that references in the element's content bring may still use
            // it, the report waits for the element's end.
            if (m_deferUnused
                && !unusedSuppressionDetail(tag.suppression->suppression, m_tagUse, {}).isEmpty())
                m_deferred.push_back({ tag.suppression.get(), slot, m_tagUse });
            else
                settleUnused(slot, tag.suppression->suppression, m_tagUse);
            releaseHeld();
        };
        const auto readPassed = [&](const PassedStartTag &tag) {
            if (tag.elementIndex >= 0) {
                readPassedTag(tag);
                return;
            }
            if (tag.elementIndex == PassedStartTag::endOfElement) {
                closeDeferred(tag.suppression.get());
                return;
            }
            if (tag.elementIndex == PassedStartTag::nextTagComment) {
                // Placed now, before the elements that references after it bring; the
                // findings wait for its report, which its tag settles.
                m_pendingSlots.push_back(m_held.size());
                m_held.append(commentDiagnostic(units, offsets, lines, *tag.suppression));
                return;
            }
            const int placedSlot = tag.suppression->suppression.scope == SuppressionScope::File
                            || !tag.suppression->suppression.problem.isEmpty()
                    ? -1
                    : takePendingSlot();
            if (placedSlot >= 0) {
                m_held[placedSlot].detail = unusedSuppressionDetail(
                        tag.suppression->suppression, {},
                        QStringLiteral("no start tag follows the suppression"));
                releaseHeld();
                return;
            }
            // A suppression no tag follows, or one of the file after the first element.
            const bool file = tag.suppression->suppression.scope == SuppressionScope::File;
            reportUnusedSuppression(
                    units, offsets, lines, *tag.suppression, {},
                    file ? QStringLiteral("a suppression of the whole file goes before the first "
                                          "element")
                         : QStringLiteral("no start tag follows the suppression"));
        };
        // Where an entity brings elements, each start tag the reader passes is told apart as
        // written in the file or brought by a reference in content (it ends at the reference's
        // ';'), with offsets of this thread's own; the suppression of each open element is
        // kept, for the elements that references in its content bring.
        const bool elementEntities = m_entities.bringsElements();
        m_deferUnused = m_reportUnused && elementEntities;
        Offsets readerOffsets = offsets;
        struct OpenElement
        {
            std::shared_ptr<const PassedSuppression> suppression; // the holder's, if brought
            bool brought;
        };
        std::vector<OpenElement> openElements;
        qint64 lastStartOffset = -1;
        int ordinal = 0;
        {
            Handoff<PassedStartTag, decltype(readPassed)> tags(readPassed, handOff);
            qint64 elementIndex = -1;
            for (; !xml.hasError() && !xml.atEnd(); xml.readNext()) {
                if (xml.isComment() && m_options.suppressions) {
                    std::shared_ptr<const PassedSuppression> passed = suppressionAt(xml);
                    if (!passed)
                        continue;
                    // One in an entity's text stands in the DTD, where none is read.
                    if (elementEntities) {
                        const qint64 end = readerOffsets.unitAt(xml.characterOffset());
                        if (end < 1 || end > units.size || units.at(end - 1) != '>')
                            continue;
                    }
                    if (passed->suppression.scope == SuppressionScope::File
                        || !passed->suppression.problem.isEmpty()) {
                        if (m_reportUnused)
                            tags.give({ PassedStartTag::noElement, 0, std::move(passed) });
                        continue;
                    }
                    if (m_deferUnused)
                        tags.give({ PassedStartTag::nextTagComment, 0, passed });
                    pending = joined(std::move(pending), std::move(passed));
                    continue;
                }
                if (elementEntities && xml.isEndElement() && !openElements.empty()) {
                    const OpenElement closed = std::move(openElements.back());
                    openElements.pop_back();
                    if (m_deferUnused && !closed.brought && closed.suppression)
                        tags.give({ PassedStartTag::endOfElement, 0, closed.suppression });
                    continue;
                }
                if (!xml.isStartElement())
                    continue;
                if (m_options.startElementRead)
                    m_options.startElementRead(xml);
                ++elementIndex;
                const bool selected = m_selection.selectsElement(xml.name(), xml.qualifiedName());
                if (elementEntities) {
                    const qint64 offset = xml.characterOffset();
                    ordinal = offset == lastStartOffset ? ordinal + 1 : 0;
                    lastStartOffset = offset;
                    const qint64 end = readerOffsets.unitAt(offset);
                    if (end >= 1 && end <= units.size && units.at(end - 1) == ';') {
                        // A suppression of the next tag waits for the next one in the file.
                        std::shared_ptr<const PassedSuppression> holder =
                                openElements.empty() ? nullptr : openElements.back().suppression;
                        if (selected)
                            tags.give({ elementIndex, offset, holder, true, true, ordinal });
                        openElements.push_back({ std::move(holder), true });
                        continue;
                    }
                    openElements.push_back({ pending, false });
                }
                if (selected || pending)
                    tags.give(
                            { elementIndex, xml.characterOffset(), std::move(pending), selected });
                pending.reset();
            }
            if (pending && m_reportUnused && !xml.hasError())
                tags.give({ PassedStartTag::noElement, 0, std::move(pending) });
            tags.finish();
        }
        // Suppressions whose elements did not end: the document stopped with an error.
        m_deferred.clear();
        m_pendingSlots.clear();
        releaseHeld();
        if (!xml.hasError()) {
            for (const FileSuppression &file : m_fileSuppressions)
                reportUnused(file.comment, file.suppression, file.use, {});
        }
        m_tokenized.setPrologLength({});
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

    struct FileSuppression
    {
        Suppression suppression;
        SuppressionUse use;
        Diagnostic comment;
    };

    // A finding, reported unless its rule is off or a suppression takes it; for the fix, a
    // break left as written is given marked kept.
    void deliver(const Diagnostic &found)
    {
        bool reported = m_options.rules.contains(found.rule);
        if (reported) {
            for (FileSuppression &file : m_fileSuppressions) {
                if (file.suppression.covers(found.rule)) {
                    file.use.add(found.rule);
                    reported = false;
                    break;
                }
            }
        }
        if (reported && m_tagSuppression && m_tagSuppression->covers(found.rule)) {
            m_tagUse.add(found.rule);
            reported = false;
        }
        if (reported) {
            give(found);
        } else if (m_options.withKept
                   && (found.hasSafeFix() || found.rule == Rule::LiteralBreakFromEntity)) {
            Diagnostic kept = found;
            kept.kept = true;
            kept.fix = DiagnosticFix();
            give(kept);
        }
    }

    bool holding() const
    {
        return m_tagSuppression || !m_deferred.empty() || !m_pendingSlots.empty();
    }

    // The place of the first comment of the suppression that the next tag takes, where the
    // reader gave the comments as it passed them; -1 where it did not.
    int takePendingSlot()
    {
        if (m_pendingSlots.empty())
            return -1;
        const int slot = m_pendingSlots.front();
        m_pendingSlots.clear();
        return slot;
    }

    void give(const Diagnostic &found)
    {
        if (holding())
            m_held.append(found);
        else
            m_found(found);
    }

    // The report of a suppression at its place among the findings held, unless it did its
    // work: the place is left empty (an unused suppression's report always has its words).
    void settleUnused(int slot, const Suppression &suppression, const SuppressionUse &use)
    {
        Diagnostic &comment = m_held[slot];
        comment.detail = m_reportUnused ? unusedSuppressionDetail(suppression, use, {}) : QString();
    }

    // The element of a suppression whose report waited has ended.
    void closeDeferred(const PassedSuppression *passed)
    {
        for (auto at = m_deferred.end(); at != m_deferred.begin();) {
            --at;
            if (at->passed == passed) {
                settleUnused(at->slot, passed->suppression, at->use);
                m_deferred.erase(at);
                break;
            }
        }
        releaseHeld();
    }

    // The findings held, in their order, once no report they wait for is open.
    void releaseHeld()
    {
        if (holding())
            return;
        for (const Diagnostic &held : qAsConst(m_held)) {
            if (held.rule != Rule::UnusedSuppression || !held.detail.isEmpty())
                m_found(held);
        }
        m_held.clear();
    }

    // The comment's place, for the report of a suppression that suppresses nothing.
    template<typename Units, typename Offsets>
    Diagnostic commentDiagnostic(const Units &units, Offsets &offsets, LineCursor<Units> &lines,
                                 const PassedSuppression &passed)
    {
        Diagnostic comment;
        comment.rule = Rule::UnusedSuppression;
        if (!m_reportUnused)
            return comment;
        const qint64 end = offsets.unitAt(passed.characterOffset);
        if (end < 7 || end > units.size || units.at(end - 1) != '>')
            return comment;
        // A comment holds no "--": the first "<!--" back from its end is its start.
        qint64 begin = end - 7;
        while (begin >= 0
               && !(units.at(begin) == '<' && units.at(begin + 1) == '!'
                    && units.at(begin + 2) == '-' && units.at(begin + 3) == '-'))
            --begin;
        if (begin < 0 || !units.placeable())
            return comment;
        comment.byteOffset = units.byteOffset(begin);
        comment.byteLength = units.byteOffset(end) - comment.byteOffset;
        comment.contextOffset = comment.byteOffset;
        comment.contextLength = comment.byteLength;
        if (m_options.withPositions) {
            comment.columnNumber = lines.columnAt(begin);
            comment.lineNumber = lines.lineNumber;
        }
        return comment;
    }

    void reportUnused(const Diagnostic &comment, const Suppression &suppression,
                      const SuppressionUse &use, const QString &misplaced)
    {
        if (!m_reportUnused)
            return;
        const QString detail = unusedSuppressionDetail(suppression, use, misplaced);
        if (detail.isEmpty())
            return;
        Diagnostic unused = comment;
        unused.detail = detail;
        give(unused);
    }

    template<typename Units, typename Offsets>
    void reportUnusedSuppression(const Units &units, Offsets &offsets, LineCursor<Units> &lines,
                                 const PassedSuppression &passed, const SuppressionUse &use,
                                 const QString &misplaced)
    {
        if (m_reportUnused)
            reportUnused(commentDiagnostic(units, offsets, lines, passed), passed.suppression, use,
                         misplaced);
    }

    // The element's qualified name, as the tag that begins at '<' writes it.
    template<typename Units>
    QString elementNameOf(const Units &units, qint64 begin, qint64 end)
    {
        qint64 nameEnd = begin + 1;
        while (nameEnd < end && !isXmlSpace(units.at(nameEnd)) && units.at(nameEnd) != '/'
               && units.at(nameEnd) != '>')
            ++nameEnd;
        return m_elementNames.nameOf(units, begin + 1, nameEnd);
    }

    // The start tag that ends just before end. The reader has proved its syntax.
    template<typename Units>
    bool readStartTag(const Units &units, LineCursor<Units> &lines, qint64 end, qint64 elementIndex)
    {
        bool holdsBreaks = false;
        // Where the document declares entities, a reference may bring a break too.
        const qint64 begin =
                startTagBegin<RuleLeadUnits>(units, end, holdsBreaks, !m_entities.isEmpty());
        if (units.at(begin) != '<')
            return false;
        if (!holdsBreaks)
            return true;
        // One diagnostic for all the tags' findings: the handler copies what it keeps.
        Diagnostic &found = m_finding;
        found.elementIndex = elementIndex;
        found.elementName = QString(); // named at the tag's first finding
        m_tag = { begin, end, false, false };
        StartTagAttributes<Units> attributes(units, begin, end);
        WrittenAttribute attribute;
        for (;;) {
            switch (attributes.next(attribute)) {
            case StartTagAttributes<Units>::Next::End:
                return !m_tag.unplaceable;
            case StartTagAttributes<Units>::Next::Malformed:
                return false;
            case StartTagAttributes<Units>::Next::Attribute:
                reportBreaks(units, lines, attribute, found);
                if (m_tag.unplaceable)
                    return false;
                break;
            }
        }
    }

    // Each literal break in the value of the attribute, and each entity reference that brings
    // one, if the selection takes it and its type is not tokenized; found holds what all the
    // tag's findings share.
    template<typename Units>
    void reportBreaks(const Units &units, LineCursor<Units> &lines,
                      const WrittenAttribute &attribute, Diagnostic &found)
    {
        bool named = false;
        // Where the document declares entities, a reference may bring a break too.
        const UnitTarget candidates { true, m_entities.isEmpty() ? 0u : uint('&') };
        for (qint64 i = attribute.valueStart; i < attribute.valueEnd; ++i) {
            i = firstUnitOf(units, i, attribute.valueEnd, candidates);
            if (i == attribute.valueEnd)
                break;
            const uint c = units.at(i);
            const bool reference = c == '&' && !m_entities.isEmpty() && i + 1 < attribute.valueEnd
                    && units.at(i + 1) != '#';
            if (!RuleLeadUnits::contains(c) && !reference)
                continue;
            // The rule whose characters begin here, if any.
            const size_t row = reference ? ruleCount
                                         : characterRuleAt([&](qint64 at) { return units.at(at); },
                                                           i, attribute.valueEnd);
            if (row == ruleCount && !reference)
                continue;
            if (!named) {
                named = true;
                found.attributeName =
                        m_attributeNames.nameOf(units, attribute.nameStart, attribute.nameEnd);
                if (!selectsAttribute(found.attributeName))
                    return;
                if (found.elementName.isNull())
                    found.elementName = elementNameOf(units, m_tag.begin, m_tag.end);
                // There a break separates tokens: the reader drops it, the value keeps none.
                if (m_tokenized.isTokenized(found.elementName, found.attributeName))
                    return;
            }
            if (reference) {
                i = reportEntityBreak(units, lines, attribute, i, found);
                continue;
            }
            const RuleInfo &info = ruleTable[row];
            const qint64 length = qint64(info.written.size());
            found.rule = info.rule;
            if (!place(units, lines, i, length, found))
                return;
            found.fix.applicability = Applicability::Safe;
            // One edit, rewritten in place for each finding: the handler copies what it keeps.
            found.fix.edits.resize(1);
            TextEdit &edit = found.fix.edits.first();
            edit.byteOffset = found.byteOffset;
            edit.byteLength = found.byteLength;
            setReplacement(row, edit);
            deliver(found);
            i += length - 1;
        }
    }

    // The replacement of the rule's row, in the document's encoding: made at its first finding.
    void setReplacement(size_t row, TextEdit &edit)
    {
        QByteArray &replacement = m_replacements[row];
        QString &text = m_replacementTexts[row];
        if (replacement.isNull()) {
            text = ruleTable[row].replacement;
            replacement = m_encoding.encode(text);
        }
        edit.replacement = replacement;
        edit.text = text;
    }

    // False when the tag cannot be placed in the bytes; its first finding places it.
    template<typename Units>
    bool place(const Units &units, LineCursor<Units> &lines, qint64 at, qint64 length,
               Diagnostic &found)
    {
        if (!m_tag.placed) {
            if (!units.placeable()) {
                m_tag.unplaceable = true;
                return false;
            }
            m_tag.placed = true;
            m_tag.offset = units.byteOffset(m_tag.begin);
            m_tag.length = units.byteOffset(m_tag.end) - m_tag.offset;
        }
        found.contextOffset = m_tag.offset;
        found.contextLength = m_tag.length;
        found.byteOffset = units.byteOffset(at);
        found.byteLength = units.byteOffset(at + length) - found.byteOffset;
        if (m_options.withPositions) {
            found.columnNumber = lines.columnAt(at);
            found.lineNumber = lines.lineNumber;
        }
        return true;
    }

    // The element that the entity reference in content ending just before end brings, its start
    // tag read from the replacement text: each chosen attribute whose value there holds a
    // literal break (or a reference to an entity that brings one), which readers read as a
    // space, is reported at the reference, without a fix: the break is in the declaration. The
    // suppression of the element whose content holds the reference holds for it.
    template<typename Units>
    void readBroughtTag(const Units &units, LineCursor<Units> &lines, qint64 end,
                        const PassedStartTag &passed)
    {
        if (end != m_broughtEnd) {
            // Another reference: its name runs back from its ';' to its '&'.
            m_broughtEnd = end;
            m_broughtBegin = end - 1;
            while (m_broughtBegin > 0 && units.at(m_broughtBegin) != '&')
                --m_broughtBegin;
            m_broughtName = units.at(m_broughtBegin) == '&'
                    ? units.text(m_broughtBegin + 1, end - 1)
                    : QString();
            m_brought.start(m_broughtName);
        }
        const TextUnits tag { m_brought.tagAt(passed.ordinal) };
        if (tag.size() < 2)
            return;
        qint64 nameEnd = 1;
        while (nameEnd < tag.size() && !isXmlSpace(tag.at(nameEnd)) && tag.at(nameEnd) != '/'
               && tag.at(nameEnd) != '>')
            ++nameEnd;
        Diagnostic found;
        found.elementIndex = passed.elementIndex;
        found.elementName = tag.sub(1, nameEnd);
        found.rule = Rule::LiteralBreakFromEntity;
        found.entityName = m_broughtName;
        found.entityElement = true;
        m_tagSuppression = passed.suppression ? &passed.suppression->suppression : nullptr;
        m_tagUse = SuppressionUse();
        m_tag = { m_broughtBegin, end, false, false };
        StartTagAttributes<TextUnits> attributes(tag, 0, tag.size());
        WrittenAttribute attribute;
        while (attributes.next(attribute) == StartTagAttributes<TextUnits>::Next::Attribute) {
            found.attributeName = tag.sub(attribute.nameStart, attribute.nameEnd);
            if (!selectsAttribute(found.attributeName)
                || m_tokenized.isTokenized(found.elementName, found.attributeName))
                continue;
            const std::optional<Rule> inner = breakInValue(tag, attribute);
            if (!inner)
                continue;
            found.entityBreak = *inner;
            found.entityDeclarationLine = declarationLine(units, m_broughtName);
            if (!place(units, lines, m_broughtBegin, end - m_broughtBegin, found))
                break;
            deliver(found);
        }
        // What it suppressed counts for the suppression's report, if that waits still.
        for (DeferredSuppression &deferred : m_deferred) {
            if (passed.suppression && deferred.passed == passed.suppression.get()) {
                deferred.use.used.unite(m_tagUse.used);
                deferred.use.usedAny = deferred.use.usedAny || m_tagUse.usedAny;
            }
        }
        m_tagSuppression = nullptr;
        releaseHeld();
    }

    // The first break in the value that its normalisation reads as a space, written there or
    // brought by an entity it refers to.
    std::optional<Rule> breakInValue(const TextUnits &tag, const WrittenAttribute &attribute)
    {
        for (qint64 i = attribute.valueStart; i < attribute.valueEnd; ++i) {
            const size_t row =
                    characterRuleAt([&](qint64 at) { return tag.at(at); }, i, attribute.valueEnd);
            if (row < ruleCount && ruleTable[row].evidence == Evidence::ReadAsSpace)
                return ruleTable[row].rule;
            if (tag.at(i) != '&' || i + 1 >= attribute.valueEnd || tag.at(i + 1) == '#')
                continue;
            qint64 end = i + 1;
            while (end < attribute.valueEnd && tag.at(end) != ';')
                ++end;
            if (end >= attribute.valueEnd)
                break;
            if (const std::optional<Rule> inner = m_entities.breakOf(tag.sub(i + 1, end)))
                return inner;
            i = end;
        }
        return std::nullopt;
    }

    // The entity reference at '&', reported at itself when its entity brings a break; no fix,
    // since the break is in the declaration. Returns the reference's last unit.
    template<typename Units>
    qint64 reportEntityBreak(const Units &units, LineCursor<Units> &lines,
                             const WrittenAttribute &attribute, qint64 at, Diagnostic &found)
    {
        qint64 end = at + 1;
        while (end < attribute.valueEnd && units.at(end) != ';')
            ++end;
        if (end >= attribute.valueEnd)
            return end;
        const QString name = units.text(at + 1, end);
        const std::optional<Rule> inner = m_entities.breakOf(name);
        if (!inner)
            return end;
        Diagnostic fromEntity = found;
        fromEntity.rule = Rule::LiteralBreakFromEntity;
        fromEntity.entityName = name;
        fromEntity.entityBreak = *inner;
        fromEntity.entityDeclarationLine = declarationLine(units, name);
        if (!place(units, lines, at, end + 1 - at, fromEntity))
            return end;
        fromEntity.fix = DiagnosticFix();
        deliver(fromEntity);
        return end;
    }

    // The line of "<!ENTITY name" in the document's own prolog, outside comments; 0 when it is
    // not there (declared in a parameter entity's text, say). The prolog is gone through once,
    // for the lines of all its declarations, so that a large DTD is not gone through again for
    // each entity named.
    template<typename Units>
    qint64 declarationLine(const Units &units, const QString &name)
    {
        if (!m_declarationLinesRead) {
            m_declarationLinesRead = true;
            readDeclarationLines(units);
        }
        return m_declarationLines.value(name, 0);
    }

    template<typename Units>
    void readDeclarationLines(const Units &units)
    {
        const auto matches = [&](qint64 at, QLatin1String text) {
            if (at + text.size() > m_prologEnd)
                return false;
            for (int i = 0; i < text.size(); ++i) {
                if (units.at(at + i) != uchar(text.at(i).toLatin1()))
                    return false;
            }
            return true;
        };
        qint64 line = 1;
        for (qint64 at = m_firstUnit; at < m_prologEnd; ++at) {
            if (endsLineAt(units, at)) {
                ++line;
            } else if (matches(at, QLatin1String("<!--"))) {
                // Lines inside the comment still count.
                for (at += 4; at < m_prologEnd && !matches(at, QLatin1String("-->")); ++at) {
                    if (endsLineAt(units, at))
                        ++line;
                }
            } else if (matches(at, QLatin1String("<!ENTITY"))) {
                qint64 nameStart = at + 8;
                while (nameStart < m_prologEnd && isXmlSpace(units.at(nameStart)))
                    ++nameStart;
                qint64 nameEnd = nameStart;
                while (nameEnd < m_prologEnd && !isXmlSpace(units.at(nameEnd)))
                    ++nameEnd;
                // The first declaration of a name is the one that counts.
                if (nameEnd > nameStart) {
                    const QString declared = units.text(nameStart, nameEnd);
                    if (!m_declarationLines.contains(declared))
                        m_declarationLines.insert(declared, line);
                }
            }
        }
    }

    const ReadingSelection m_selection;
    const BreakFinderOptions &m_options;
    const bool m_reportUnused;
    std::vector<FileSuppression> m_fileSuppressions;
    // The suppression of the tag being read, what it took, and the findings held meanwhile.
    const Suppression *m_tagSuppression = nullptr;
    SuppressionUse m_tagUse;
    // Suppressions whose report waits for their element's end, where references in its content
    // may bring elements whose findings they suppress (only while unused suppressions are
    // reported): the findings meanwhile are held, each report at its place among them.
    struct DeferredSuppression
    {
        const PassedSuppression *passed;
        int slot;
        SuppressionUse use;
    };
    bool m_deferUnused = false;
    std::vector<DeferredSuppression> m_deferred;
    // The comments of the suppression of the next tag, placed as the reader passed them.
    std::vector<int> m_pendingSlots;
    QVector<Diagnostic> m_held;
    const DiagnosticHandler &m_found;
    const DocumentEncoding &m_encoding;
    TokenizedAttributes &m_tokenized;
    EntityBreaks &m_entities;
    // The reference whose elements are being read: its '&', past its ';', its name, its tags.
    BroughtTags m_brought;
    qint64 m_broughtBegin = 0;
    qint64 m_broughtEnd = -1;
    QString m_broughtName;
    QHash<QString, qint64> m_declarationLines; // by name, once read
    bool m_declarationLinesRead = false;
    qint64 m_firstUnit = 0;
    qint64 m_prologEnd = 0; // the first start tag's '<'

    Diagnostic m_finding;
    // Each rule's replacement in the document's encoding, made once; by row.
    std::array<QByteArray, ruleCount> m_replacements;
    std::array<QString, ruleCount> m_replacementTexts;
    RecentNames m_attributeNames;
    RecentNames m_elementNames;

    // The start tag being read, in code units, and in bytes once a finding needs them.
    struct TagPlace
    {
        qint64 begin = 0;
        qint64 end = 0;
        bool placed = false;
        bool unplaceable = false;
        qint64 offset = 0;
        qint64 length = 0;
    };
    TagPlace m_tag;
};

} // namespace

BreakSearch findLiteralBreaks(const QByteArray &bytes, const ReadingSelection &selection,
                              const BreakFinderOptions &options, const DiagnosticHandler &found)
{
    BreakSearch search;
    // A large document is read through a device, so that the reader decodes a piece at a time,
    // not all at once (unbuffered: the bytes are in memory already, a buffer would copy them
    // twice). A small one is given whole: that spares the device and, on Qt 5, one of the codec
    // lookups that take a lock all threads share.
    std::optional<QBuffer> buffer; // made only for a large one: an object and its private part
    QXmlStreamReader xml;
    if (bytes.size() >= handOffFromBytes) {
        buffer.emplace();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        xml.setDevice(&*buffer);
    } else {
        xml.addData(bytes);
    }
    xml.setNamespaceProcessing(options.namespaceProcessing);
    // The encoding is settled once the declaration, if any, has been read. Its name is kept
    // at once: the reader's reference to it does not stay valid.
    QString declaredEncoding;
    bool hasDtd = false;
    EntityBreaks entities;
    std::vector<std::shared_ptr<const PassedSuppression>> prologSuppressions;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Comment && options.suppressions) {
            if (std::shared_ptr<const PassedSuppression> passed = suppressionAt(xml))
                prologSuppressions.push_back(std::move(passed));
        } else if (token == QXmlStreamReader::StartDocument) {
            declaredEncoding = xml.documentEncoding().toString();
        } else if (token == QXmlStreamReader::DTD) {
            hasDtd = true;
            // Internal entities only: the reader reads no external one into a value.
            for (const QXmlStreamEntityDeclaration &entity : xml.entityDeclarations()) {
                if (entity.systemId().isEmpty() && entity.notationName().isEmpty())
                    entities.declare(entity.name().toString(), entity.value().toString());
            }
        } else if (token == QXmlStreamReader::StartElement) {
            break;
        }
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
    if (options.encodingSettled)
        options.encodingSettled(search.encoding);
    TokenizedAttributes tokenized(bytes, search.encoding, hasDtd);
    BreakScanner scanner(selection, options, search.encoding, found, tokenized, entities);
    withCodeUnits(bytes, search.encoding, [&](const auto &units, auto offsets, qint64 firstUnit) {
        scanner.run(xml, units, offsets, firstUnit, bytes.size() >= handOffFromBytes,
                    prologSuppressions, search);
    });
    return search;
}

} // namespace XmlLineBreaks
