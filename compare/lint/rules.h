#ifndef RULES_H
#define RULES_H

#include <QLatin1String>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string_view>

namespace XmlLineBreaks {

// The kinds of finding. Each has a stable code; a new kind is added just before Count, with its
// row in ruleTable below, and keeps its code for good.
enum class Rule {
    LiteralLineFeed, // XLB001
    LiteralCarriageReturnLineFeed, // XLB002
    LiteralCarriageReturn, // XLB003
    LiteralTab, // XLB004
    ParseError, // XLB900: the document does not parse, or cannot be mapped to its bytes
    LiteralBreakFromEntity, // XLB005: an entity's replacement text brings a literal break
    UnusedSuppression, // XLB006: a suppression comment that suppresses nothing
    Count // not a rule: how many there are, for the check that each has its row
};

enum class Severity { Error, Warning, Note };

// How a diagnostic's message is made of its rule's words.
enum class MessageForm {
    // "literal <what> in attribute A of element E: <effect>; <advice>"
    Literal,
    // The same of the break that an entity's replacement text brings, in that break's words
    // (its row's what and replacement), with the entity's name and declaration.
    FromEntity,
    // Words made where it is found (Diagnostic::detail): the reader's own for a parse error.
    ReaderDetail,
};

// Where a finding ends, for the outputs that give a range.
enum class Extent {
    None, // no end is given: a parse error, an entity's reference
    ToNextLine, // a line break: up to the start of the next line
    OneCharacter, // one character on
};

// What XML's end-of-line handling makes of the rule's characters.
enum class LineEnd {
    None, // they end no line
    LineFeed, // they end a line, read as they are
    // They end a line, and every conforming reader reads a line feed in their place (CR LF, a
    // lone CR); the simple reader, which has no such handling, reads them as written.
    ReadAsLineFeed,
};

// What a finding tells of the attribute's value as readers read it.
enum class Evidence {
    None,
    // Attribute-value normalisation makes a space of it, where a reader without it keeps the
    // character: the port report's evidence that a value differs for this cause (XLP001), and
    // what an entity's replacement text is searched for.
    ReadAsSpace,
};

// A rule's row: everything that varies from rule to rule.
struct RuleInfo
{
    Rule rule;
    QLatin1String code; // "XLB001"
    QLatin1String name; // "literal-line-feed"
    Severity severity;
    bool enabledByDefault; // checked unless the user leaves it out
    QLatin1String shortDescription; // one sentence, for rule lists (SARIF, --help)
    QLatin1String fullDescription; // why it matters, for a rule's page
    QLatin1String help; // what to do about it
    // The message: its form, and the words it uses.
    MessageForm messageForm;
    QLatin1String what; // "line feed"
    QLatin1String effect; // "conforming XML readers read it as a space"
    QLatin1String advice; // "write &#10; to keep the line break"
    // The characters the rule finds in a value, as the text has them: the detection looks for
    // their code units, in an entity's replacement text too where the evidence is ReadAsSpace.
    // Empty for a rule that is not of characters written in the value.
    std::u16string_view written;
    QLatin1String replacement; // what the fix writes in their place; empty: no fix
    QLatin1String group; // what the fix of all findings calls them: "literal break"
    Extent extent;
    LineEnd lineEnd;
    Evidence evidence;
    // For the rule's page (docs/rules.md, --explain): a document it reports, and the same
    // document as the fix (or the author, where there is no fix) writes it. The page shows a
    // CR in them as U+240D.
    QLatin1String example;
    QLatin1String fixedExample;
};

// A literal's text, its size told by its type: QLatin1String's constructor from a pointer
// counts with strlen(), which not every compiler evaluates when compiling (clang does not).
template<size_t N>
constexpr QLatin1String latin1(const char (&text)[N])
{
    return QLatin1String(text, int(N - 1));
}

// Every rule, in the order of their codes: the one place where a rule's behaviour is written.
inline constexpr RuleInfo ruleTable[] = {
    { Rule::LiteralLineFeed,
      latin1("XLB001"),
      latin1("literal-line-feed"),
      Severity::Warning,
      true,
      latin1("A line feed written literally in an attribute value reads as a space."),
      latin1("Attribute-value normalisation makes a space of each line feed written in an "
             "attribute value, so every conforming XML reader reads the value without "
             "it, while a reader without that normalisation keeps it. The character "
             "reference &#10; reads as a line feed in all of them."),
      latin1("Write &#10; to keep the line break."),
      MessageForm::Literal,
      latin1("line feed"),
      latin1("conforming XML readers read it as a space"),
      latin1("write &#10; to keep the line break"),
      u"\n",
      latin1("&#10;"),
      latin1("literal break"),
      Extent::ToNextLine,
      LineEnd::LineFeed,
      Evidence::ReadAsSpace,
      latin1("<label text=\"first line\nsecond line\"/>"),
      latin1("<label text=\"first line&#10;second line\"/>") },
    { Rule::LiteralCarriageReturnLineFeed,
      latin1("XLB002"),
      latin1("literal-cr-lf"),
      Severity::Warning,
      true,
      latin1("A CR LF line break written literally in an attribute value reads as a "
             "space."),
      latin1("End-of-line handling reads a CR LF as one line feed, and attribute-value "
             "normalisation then makes a space of it, so every conforming XML reader "
             "reads one space where the author saw a line break; a reader without that "
             "handling keeps both characters. The character reference &#10; reads as a "
             "line feed in all of them."),
      latin1("Write &#10; to keep the line break."),
      MessageForm::Literal,
      latin1("CR LF line break"),
      latin1("conforming XML readers read it as a space"),
      latin1("write &#10; to keep the line break"),
      u"\r\n",
      latin1("&#10;"),
      latin1("literal break"),
      Extent::ToNextLine,
      LineEnd::ReadAsLineFeed,
      Evidence::ReadAsSpace,
      latin1("<label text=\"first line\r\nsecond line\"/>"),
      latin1("<label text=\"first line&#10;second line\"/>") },
    // XML's end-of-line handling makes a line feed of a lone CR: that is what the author saw,
    // and what the fix writes.
    { Rule::LiteralCarriageReturn,
      latin1("XLB003"),
      latin1("literal-carriage-return"),
      Severity::Warning,
      true,
      latin1("A carriage return written literally in an attribute value reads as a "
             "space."),
      latin1("End-of-line handling reads a lone carriage return as a line feed, and "
             "attribute-value normalisation then makes a space of it, so every "
             "conforming XML reader reads a space where the author saw a line break; a "
             "reader without that handling keeps the carriage return. The character "
             "reference &#10; reads as a line feed in all of them, &#13; as a carriage "
             "return."),
      latin1("Write &#10; for a line break (the fix writes this), or &#13; for a "
             "carriage return."),
      MessageForm::Literal,
      latin1("carriage return"),
      latin1("conforming XML readers read it as a space"),
      latin1("write &#10; for a line break, or &#13; for a carriage return"),
      u"\r",
      latin1("&#10;"),
      latin1("literal break"),
      Extent::ToNextLine,
      LineEnd::ReadAsLineFeed,
      Evidence::ReadAsSpace,
      latin1("<label text=\"first line\rsecond line\"/>"),
      latin1("<label text=\"first line&#10;second line\"/>") },
    { Rule::LiteralTab,
      latin1("XLB004"),
      latin1("literal-tab"),
      Severity::Warning,
      true,
      latin1("A tab written literally in an attribute value reads as a space."),
      latin1("Attribute-value normalisation makes a space of each tab written in an "
             "attribute value, so every conforming XML reader reads the value without "
             "it, while a reader without that normalisation keeps it. The character "
             "reference &#9; reads as a tab in all of them."),
      latin1("Write &#9; to keep the tab."),
      MessageForm::Literal,
      latin1("tab"),
      latin1("conforming XML readers read it as a space"),
      latin1("write &#9; to keep the tab"),
      u"\t",
      latin1("&#9;"),
      latin1("literal break"),
      Extent::OneCharacter,
      LineEnd::None,
      Evidence::ReadAsSpace,
      latin1("<header titles=\"Name\tSize\"/>"),
      latin1("<header titles=\"Name&#9;Size\"/>") },
    { Rule::LiteralBreakFromEntity,
      latin1("XLB005"),
      latin1("literal-break-from-entity"),
      Severity::Warning,
      true,
      latin1("An entity brings a literal line break or tab into an attribute value, which "
             "reads as a space."),
      latin1("A character reference in an entity's literal is expanded when the entity "
             "is declared, so its replacement text holds the break itself, and "
             "attribute-value normalisation makes a space of it wherever the entity is "
             "referred to in a value. Only an escaped reference (&#38;#10;) would reach "
             "the value as a reference. An entity referred to in content may bring "
             "elements: a break in a value of their start tags, as the replacement text "
             "writes them, reads as a space too, and is reported at the reference."),
      latin1("Write &#10; (or &#9;) in the value in place of the reference. In the "
             "entity, only &#38;#10; would keep it, and Qt's QXmlStreamReader rejects "
             "that. In a start tag of an element the entity brings, write &#38;#10; in "
             "the entity's literal: its replacement text then holds &#10;, which keeps "
             "the break."),
      MessageForm::FromEntity,
      QLatin1String(),
      QLatin1String(),
      QLatin1String(),
      u"",
      QLatin1String(),
      QLatin1String(),
      Extent::None,
      LineEnd::None,
      Evidence::ReadAsSpace,
      latin1("<!DOCTYPE label [<!ENTITY br \"\n\">]>\n<label text=\"first line&br;second "
             "line\"/>"),
      latin1("<!DOCTYPE label [<!ENTITY br \"\n\">]>\n<label text=\"first line&#10;second "
             "line\"/>") },
    // Off by default, as a suppression that outlived its break harms no reader.
    { Rule::UnusedSuppression,
      latin1("XLB006"),
      latin1("unused-suppression"),
      Severity::Warning,
      false,
      latin1("A suppression comment suppresses nothing, or names no rule that the check "
             "knows."),
      latin1("A comment that turns rules off for the next start tag or for the whole file "
             "keeps doing so after the break it was written for has gone: a break written "
             "there later would not be reported. A misspelt rule, or a suppression of the "
             "whole file after the first element, suppresses nothing at all."),
      latin1("Remove the suppression, or name the rules it is meant for."),
      MessageForm::ReaderDetail,
      QLatin1String(),
      QLatin1String(),
      QLatin1String(),
      u"",
      QLatin1String(),
      QLatin1String(),
      Extent::None,
      LineEnd::None,
      Evidence::None,
      latin1("<!-- xmllinebreaks-disable-next-tag XLB004 -->\n<header titles=\"Name Size\"/>"),
      latin1("<header titles=\"Name Size\"/>") },
    { Rule::ParseError,
      latin1("XLB900"),
      latin1("parse-error"),
      Severity::Error,
      true,
      latin1("The document is not well-formed, or its bytes cannot be read as its "
             "encoding says."),
      latin1("The check reads the document with Qt's QXmlStreamReader and finds its "
             "attributes in the document's own bytes: where the reader stops, or a start "
             "tag cannot be found in the bytes, nothing after it is checked."),
      latin1("Mend the document where the reader stopped; nothing in it is checked "
             "until it reads."),
      MessageForm::ReaderDetail,
      QLatin1String(),
      QLatin1String(),
      QLatin1String(),
      u"",
      QLatin1String(),
      QLatin1String(),
      Extent::None,
      LineEnd::None,
      Evidence::None,
      latin1("<label text=\"first line\">"),
      latin1("<label text=\"first line\"/>") },
};

inline constexpr size_t ruleCount = std::size(ruleTable);

// The rule's place in ruleTable: per-rule state is an array of ruleCount, indexed by it.
constexpr size_t ruleRow(Rule rule)
{
    size_t row = 0;
    while (row < ruleCount && ruleTable[row].rule != rule)
        ++row;
    Q_ASSERT(row < ruleCount); // Rule::Count is no rule
    return row;
}

// The rule's row: its code, name, severity, texts and behaviour.
constexpr const RuleInfo &ruleInfo(Rule rule)
{
    return ruleTable[ruleRow(rule)];
}

// Every rule, in the order of their codes.
QVector<RuleInfo> allRules();

namespace RuleChecks {

constexpr bool everyRuleHasOneRow()
{
    if (ruleCount != size_t(Rule::Count))
        return false;
    for (int value = 0; value < int(Rule::Count); ++value) {
        int rows = 0;
        for (const RuleInfo &info : ruleTable)
            rows += int(info.rule) == value ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return true;
}

// The finder reads a value's characters as code units of the document's encoding: a character
// that is ASCII is one unit of the same value in each encoding it reads (UTF-8, UTF-16, the
// single-byte encodings, which all keep ASCII, and text decoded whole), and in UTF-8 never part
// of another character. One beyond ASCII would need its units in each encoding (see
// docs/development.md, "Adding a rule").
constexpr bool writtenInAscii()
{
    for (const RuleInfo &info : ruleTable) {
        for (char16_t c : info.written) {
            if (c == 0 || c >= 0x80)
                return false;
        }
    }
    return true;
}

// The finder fixes each finding of a rule of characters with its replacement.
constexpr bool charactersHaveReplacements()
{
    for (const RuleInfo &info : ruleTable) {
        if (!info.written.empty() && info.replacement.size() == 0)
            return false;
    }
    return true;
}

} // namespace RuleChecks

static_assert(RuleChecks::everyRuleHasOneRow(),
              "every Rule has exactly one row in ruleTable (a new rule goes before Rule::Count)");
static_assert(RuleChecks::writtenInAscii(),
              "the characters a rule finds are ASCII, one code unit in every encoding");
static_assert(RuleChecks::charactersHaveReplacements(),
              "a rule of characters has the replacement that its fix writes");

// The rules of characters written in a value, by row, the longest characters first: the first
// of them whose characters stand at a place is what stands there (a CR LF, not its CR).
struct RuleRows
{
    std::array<size_t, ruleCount> rows {};
    size_t size = 0;
};

constexpr RuleRows characterRulesLongestFirst()
{
    RuleRows found;
    for (size_t row = 0; row < ruleCount; ++row) {
        if (!ruleTable[row].written.empty())
            found.rows[found.size++] = row;
    }
    // Insertion sort, stable: rows of equal length keep the table's order.
    for (size_t i = 1; i < found.size; ++i) {
        for (size_t j = i; j > 0
             && ruleTable[found.rows[j - 1]].written.size()
                     < ruleTable[found.rows[j]].written.size();
             --j) {
            const size_t row = found.rows[j];
            found.rows[j] = found.rows[j - 1];
            found.rows[j - 1] = row;
        }
    }
    return found;
}

inline constexpr RuleRows characterRules = characterRulesLongestFirst();

// The code units that a rule's characters begin with, each once: what the finder's prefilter
// looks for (a CR once, for both CR LF and a lone CR).
struct LeadUnits
{
    std::array<char16_t, ruleCount> units {};
    size_t size = 0;
};

constexpr LeadUnits leadUnitsOfRules()
{
    LeadUnits leads;
    for (size_t i = 0; i < characterRules.size; ++i) {
        const char16_t lead = ruleTable[characterRules.rows[i]].written.front();
        bool known = false;
        for (size_t j = 0; j < leads.size; ++j)
            known = known || leads.units[j] == lead;
        if (!known)
            leads.units[leads.size++] = lead;
    }
    return leads;
}

inline constexpr LeadUnits ruleLeadUnits = leadUnitsOfRules();

// The row of the rule whose characters stand at i, the unit there and after read by
// unitAt(qint64) up to end; ruleCount where none do.
template<typename UnitAt>
size_t characterRuleAt(const UnitAt &unitAt, qint64 i, qint64 end)
{
    for (size_t k = 0; k < characterRules.size; ++k) {
        const size_t row = characterRules.rows[k];
        const std::u16string_view written = ruleTable[row].written;
        if (i + qint64(written.size()) > end)
            continue;
        size_t matched = 0;
        while (matched < written.size() && unitAt(i + qint64(matched)) == written[matched])
            ++matched;
        if (matched == written.size())
            return row;
    }
    return ruleCount;
}

} // namespace XmlLineBreaks

#endif // RULES_H
