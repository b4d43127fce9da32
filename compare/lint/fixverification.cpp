#include "lint/fixverification.h"

#include "lint/breakfinder.h"
#include "lint/documentprolog.h"
#include "lint/simplereadervalues.h"
#include "lint/tagexcerpt.h"
#include "src/attributereport.h"

#include <QBuffer>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <future>
#include <numeric>

namespace XmlLineBreaks {

namespace {

// Up to this size of fixed tags, the simple reader reads the original's beside the stream
// reader's reading of the fixed ones; above it, after, so that the two readers' copies of the
// values are not held at once.
constexpr int sideBySideExcerptBytes = 16 << 20;

// Whether a conforming reader reads a line feed where the rule's characters stand, and the
// simple reader does not.
bool isReadAsLineFeed(Rule rule)
{
    return ruleInfo(rule).lineEnd == LineEnd::ReadAsLineFeed;
}

bool isFromEntity(const Diagnostic &diagnostic)
{
    return diagnostic.rule == Rule::LiteralBreakFromEntity;
}

// Whether the start tag whose diagnostics begin at at holds a break the fix writes: a tag with
// breaks from entities alone is not fixed, and not verified.
bool tagIsFixed(const QVector<Diagnostic> &diagnostics, int at)
{
    const qint64 tag = diagnostics.at(at).contextOffset;
    for (; at < diagnostics.size() && diagnostics.at(at).contextOffset == tag; ++at) {
        if (diagnostics.at(at).hasSafeFix())
            return true;
    }
    return false;
}

// Each character of text as a character reference, which every reader reads as that character.
QString asCharacterReferences(const QString &text)
{
    QString references;
    const QVector<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints)
        references += QStringLiteral("&#%1;").arg(codePoint);
    return references;
}

// The fixed start tags of the original for the simple reader, with the literal CR LF and CR
// of the breaks written as LF, as a conforming reader's end-of-line handling reads them and
// the simple reader does not. A reference whose entity brings a break, which the fix leaves
// as it is, stands as the stream reader reads it there (its break a space): the value then
// reads as it must once fixed, the value's own breaks kept and the entity's as before.
bool simpleReaderExcerpt(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                         const DocumentEncoding &encoding, qint64 prolog,
                         const QHash<QString, QString> &entityValues, QByteArray &excerpt)
{
    qint64 tagBytes = 0;
    for (int at = 0; at < diagnostics.size(); ++at) {
        if (at == 0 || diagnostics.at(at).contextOffset != diagnostics.at(at - 1).contextOffset)
            tagBytes += diagnostics.at(at).contextLength + 1;
    }
    const QByteArray lineFeed = encoding.encode(QStringLiteral("\n"));
    const QByteArray space = encoding.encode(QStringLiteral(" "));
    TagExcerpt writer(encoding, original, prolog, tagBytes);
    for (int at = 0; at < diagnostics.size();) {
        const Diagnostic &first = diagnostics.at(at);
        const bool fixed = tagIsFixed(diagnostics, at);
        const qint64 tagEnd = first.contextOffset + first.contextLength;
        qint64 copied = first.contextOffset;
        for (; at < diagnostics.size() && diagnostics.at(at).contextOffset == first.contextOffset;
             ++at) {
            const Diagnostic &found = diagnostics.at(at);
            // A break left as written reads as a space in the fixed document.
            const bool keptAsWritten = found.kept && !isFromEntity(found);
            if (!fixed || (!isReadAsLineFeed(found.rule) && !isFromEntity(found) && !keptAsWritten))
                continue;
            writer.append(original.constData() + copied, found.byteOffset - copied);
            if (isFromEntity(found))
                writer.append(encoding.encode(
                        asCharacterReferences(entityValues.value(found.entityName))));
            else
                writer.append(keptAsWritten ? space : lineFeed);
            copied = found.byteOffset + found.byteLength;
        }
        if (fixed && !writer.appendTagEnd(original.constData() + copied, tagEnd - copied))
            return false;
    }
    excerpt = writer.finish();
    return true;
}

// How the stream reader reads a reference to each entity whose breaks the diagnostics report,
// in an attribute value after the original's prolog: by name.
QString readEntityValues(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                         const DocumentEncoding &encoding, qint64 prolog,
                         QHash<QString, QString> &values)
{
    QStringList names;
    for (const Diagnostic &found : diagnostics) {
        if (isFromEntity(found) && !values.contains(found.entityName)) {
            values.insert(found.entityName, QString());
            names.append(found.entityName);
        }
    }
    if (names.isEmpty())
        return QString();
    TagExcerpt writer(encoding, original, prolog, 0);
    for (const QString &name : qAsConst(names))
        writer.append(encoding.encode(QStringLiteral("<x a=\"&%1;\"/>").arg(name)));
    QBuffer buffer;
    buffer.setData(writer.finish());
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    xml.setNamespaceProcessing(false);
    int element = -1;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || ++element == 0)
            continue;
        if (element > names.size())
            break;
        values[names.at(element - 1)] = xml.attributes().value(QLatin1String("a")).toString();
    }
    if (xml.hasError())
        return QStringLiteral("the stream reader cannot read the document's entities: %1")
                .arg(xml.errorString());
    return QString();
}

// The length of the original's byte order mark and XML declaration, which name its encoding:
// the prolog without the DTD.
qint64 declarationLength(const QByteArray &original, const DocumentEncoding &encoding)
{
    const qint64 mark = encoding.byteOrderMarkLength();
    const QByteArray opening = encoding.encode(QStringLiteral("<?xml"));
    if (original.mid(int(mark), opening.size()) != opening)
        return mark;
    const QByteArray closing = encoding.encode(QStringLiteral("?>"));
    const int end = original.indexOf(closing, int(mark + opening.size()));
    return end < 0 ? -1 : end + closing.size();
}

// Whether a fixed start tag of the original holds an entity reference that the simple reader
// reads through the DTD: one other than the five predefined, and other than those written as
// the stream reader reads them (see simpleReaderExcerpt()). Character references need none.
bool referencesDeclaredEntities(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                                const DocumentEncoding &encoding)
{
    const QByteArray ampersand = encoding.encode(QStringLiteral("&"));
    QVector<QByteArray> undeclared;
    for (const char *const name : { "#", "lt;", "gt;", "amp;", "quot;", "apos;" })
        undeclared.append(encoding.encode(QLatin1String(name)));
    const auto startsWith = [&](qint64 at, const QByteArray &text) {
        return at + text.size() <= original.size()
                && std::memcmp(original.constData() + at, text.constData(), size_t(text.size()))
                == 0;
    };
    if (ampersand.isEmpty())
        return true; // not to be told: read with the DTD
    // The ampersand's first byte that is not 0 (UTF-16 and UTF-32 have some), looked for by the
    // C library's search: a tag of 100 MB was gone through a memcmp() at each byte.
    int lead = 0;
    while (lead + 1 < ampersand.size() && ampersand.at(lead) == 0)
        ++lead;
    // Whether the bytes from..to hold a reference to a declared entity.
    const auto holdsReference = [&](qint64 from, qint64 to) {
        for (qint64 at = from; at + lead < to; ++at) {
            const void *found = std::memchr(original.constData() + at + lead, ampersand.at(lead),
                                            size_t(to - at - lead));
            if (!found)
                return false;
            at = static_cast<const char *>(found) - original.constData() - lead;
            if (!startsWith(at, ampersand))
                continue;
            const qint64 name = at + ampersand.size();
            if (std::none_of(undeclared.cbegin(), undeclared.cend(),
                             [&](const QByteArray &text) { return startsWith(name, text); }))
                return true;
        }
        return false;
    };
    for (int at = 0; at < diagnostics.size();) {
        const Diagnostic &first = diagnostics.at(at);
        const bool fixed = tagIsFixed(diagnostics, at);
        qint64 from = first.contextOffset;
        for (; at < diagnostics.size() && diagnostics.at(at).contextOffset == first.contextOffset;
             ++at) {
            const Diagnostic &found = diagnostics.at(at);
            if (!fixed || !isFromEntity(found))
                continue;
            if (holdsReference(from, found.byteOffset))
                return true;
            from = found.byteOffset + found.byteLength;
        }
        if (fixed && holdsReference(from, first.contextOffset + first.contextLength))
            return true;
    }
    return false;
}

// The value of the attribute of the element, searched from hint on (where the last one was
// found, the attributes coming in the order of the tag), then from the element's first value:
// linear in the values of an element with thousands of attributes, not quadratic.
const ReadAttributeValue *findValue(const std::vector<ReadAttributeValue> &values,
                                    qint64 elementIndex, const QString &attributeName, size_t &hint)
{
    const auto matches = [&](size_t at) {
        return values.at(at).elementIndex == elementIndex
                && values.at(at).attributeName == attributeName;
    };
    for (size_t at = hint; at < values.size() && values.at(at).elementIndex <= elementIndex; ++at) {
        if (matches(at)) {
            hint = at + 1;
            return &values.at(at);
        }
    }
    auto at = std::lower_bound(values.cbegin(), values.cend(), elementIndex,
                               [](const ReadAttributeValue &value, qint64 index) {
                                   return value.elementIndex < index;
                               });
    for (; at != values.cend() && at->elementIndex == elementIndex; ++at) {
        if (at->attributeName == attributeName) {
            hint = size_t(at - values.cbegin()) + 1;
            return &*at;
        }
    }
    return nullptr;
}

// A stream reader's attributes for reportChosenAttributes(), their values given without a copy:
// each stands in the reader's own text, valid until it reads on, and is copied (or, long,
// digested) only where it is kept. The reader holds a long value whole already.
class UncopiedStreamAttributes
{
public:
    explicit UncopiedStreamAttributes(const QXmlStreamAttributes &attributes)
        : m_attributes(attributes)
    {
    }

    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        for (const QXmlStreamAttribute &attribute : m_attributes)
            visit(attribute.qualifiedName().toString(), uncopied(attribute.value()));
    }

    // The first attribute of that qualified name, as QXmlStreamAttributes::value() finds it.
    bool find(const QString &qualifiedName, QString &value) const
    {
        for (const QXmlStreamAttribute &attribute : m_attributes) {
            if (attribute.qualifiedName() == qualifiedName) {
                value = uncopied(attribute.value());
                return true;
            }
        }
        value = QString();
        return false;
    }

private:
    // A QStringRef on Qt 5, a QStringView on Qt 6.
    template<typename Text>
    static QString uncopied(const Text &value)
    {
        return QString::fromRawData(value.constData(), int(value.size()));
    }

    const QXmlStreamAttributes &m_attributes;
};

// The simple reader's values of the fixed attributes in the original, or why there are none.
ExcerptValues readOriginalValues(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                                 const DocumentEncoding &encoding, qint64 prolog,
                                 const std::vector<qint64> &excerptElements,
                                 const ReadingSelection &selection)
{
    ExcerptValues read;
    QHash<QString, QString> entityValues;
    read.error = readEntityValues(original, diagnostics, encoding, prolog, entityValues);
    if (!read.error.isEmpty())
        return read;
    // The DTD only matters to the simple reader's values through the entities they refer to;
    // without any, it is left out, which spares the simple reader a large one (Qt 5's takes
    // time in the square of the entities it declares).
    const qint64 simpleProlog = referencesDeclaredEntities(original, diagnostics, encoding)
            ? prolog
            : declarationLength(original, encoding);
    if (simpleProlog < 0) {
        read.error = QStringLiteral("the document's XML declaration does not end");
        return read;
    }
    QByteArray excerpt;
    if (!simpleReaderExcerpt(original, diagnostics, encoding, simpleProlog, entityValues,
                             excerpt)) {
        read.error = QStringLiteral("a start tag does not end in '>'");
        return read;
    }
    QString error;
    if (!readSimpleReaderValues(excerpt, excerptElements, selection, read.values, &error))
        read.error = QStringLiteral("the simple reader cannot read the document: %1").arg(error);
    return read;
}

// The stream reader's reading of the excerpt of fixed tags, in one pass: the values of its
// elements, and whether the check finds anything in it, all of whose elements count, but the
// breaks left as written. The prefixes are declared in the tags' ancestors, which the excerpt
// leaves out: it is read without namespace processing.
struct FixedExcerptReading
{
    ExcerptValues values;
    QString breaksLeft;
};

FixedExcerptReading readFixedExcerpt(const QByteArray &excerpt, const ReadingSelection &selection,
                                     const QVector<Diagnostic> &diagnostics)
{
    FixedExcerptReading reading;
    ExcerptValues &read = reading.values;
    const ReadingSelection chosen = selection.withoutNamespaceDeclarations();
    ReportedValue reported; // its value is the reader's text: never read past the report
    ReadingSelection everyElement = selection;
    everyElement.allElements = true;
    qint64 left = 0;
    // Those left as written, their rule off or suppressed, are found again; a break an entity
    // brings is not the fix's to mend, and has no fix to count.
    for (const Diagnostic &found : diagnostics)
        left -= found.kept && !isFromEntity(found) ? 1 : 0;
    BreakFinderOptions options;
    options.withPositions = false;
    options.namespaceProcessing = false;
    options.rules = RuleSet::every();
    options.suppressions = false;
    // The values are taken while the search's reader stands at each tag: a tag of thousands of
    // attributes costs the stream reader time in their square, and is read once.
    options.startElementRead = [&](const QXmlStreamReader &xml) {
        const qint64 elementIndex = read.elementCount++;
        reportChosenAttributes(UncopiedStreamAttributes(xml.attributes()), chosen, reported,
                               [&](const ReportedValue &value) {
                                   if (value.hasAttribute)
                                       read.values.push_back(ReadAttributeValue::copied(
                                               elementIndex, value.attributeName, value.value));
                               });
    };
    // A break that an entity brings is not the fix's to mend: it stays.
    const BreakSearch search =
            findLiteralBreaks(excerpt, everyElement, options, [&left](const Diagnostic &found) {
                left += found.hasSafeFix() ? 1 : 0;
            });
    reported = ReportedValue();
    if (search.failed) {
        // The reader's own error, as it says it; or the search's, which could not place a tag.
        read.error = search.error.lineNumber > 0 ? search.error.detail : search.error.message();
        if (read.error.isEmpty())
            read.error = QStringLiteral("the stream reader stopped");
    } else if (left != 0) {
        reading.breaksLeft = QStringLiteral("the check still finds literal breaks in the fixed "
                                            "document");
    }
    return reading;
}

// Each fixed attribute reads in the fixed excerpt as the simple reader read it in the original.
QString compareValues(const QVector<Diagnostic> &diagnostics, const ExcerptValues &before,
                      const ExcerptValues &after)
{
    qint64 excerptIndex = 0;
    const Diagnostic *previous = nullptr;
    bool tagFixed = false;
    size_t beforeHint = 0;
    size_t afterHint = 0;
    for (int at = 0; at < diagnostics.size(); ++at) {
        const Diagnostic &found = diagnostics.at(at);
        if (!previous || previous->contextOffset != found.contextOffset) {
            tagFixed = tagIsFixed(diagnostics, at);
            excerptIndex += tagFixed ? 1 : 0;
        } else if (previous->attributeName == found.attributeName) {
            continue;
        }
        previous = &found;
        if (!tagFixed)
            continue;
        const ReadAttributeValue *original =
                findValue(before.values, excerptIndex, found.attributeName, beforeHint);
        const ReadAttributeValue *fixed =
                findValue(after.values, excerptIndex, found.attributeName, afterHint);
        if (!original || !fixed || !original->readsAs(*fixed)) {
            return QStringLiteral("attribute %1 of element %2 would not read as written "
                                  "once fixed")
                    .arg(found.attributeName, found.elementName);
        }
    }
    return QString();
}

// Where each fixed start tag stands in the fixed document, from the edits alone. Each edit must
// lie inside its tag, after the '<' and before the closing '>', and the tags must follow the
// prolog and one another.
QString placeFixedTags(const QVector<Diagnostic> &diagnostics, qint64 prolog, qint64 from,
                       qint64 to, std::vector<TagRange> &fixedTags)
{
    qint64 shift = -from; // where the fixed piece stands ahead of the original
    qint64 copied = from;
    qint64 tagOffset = -1;
    qint64 tagEnd = qMax(prolog, from);
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        if (diagnostic.contextOffset != tagOffset) {
            if (diagnostic.contextOffset < tagEnd || diagnostic.contextLength <= 0)
                return QStringLiteral("a fixed start tag overlaps another, or the prolog");
            tagOffset = diagnostic.contextOffset;
            tagEnd = diagnostic.contextOffset + diagnostic.contextLength;
            if (tagEnd > to)
                return QStringLiteral("a fixed start tag lies past the end of the document");
            fixedTags.push_back({ tagOffset + shift, diagnostic.contextLength });
        }
        for (const TextEdit &edit : diagnostic.fix.edits) {
            if (edit.byteOffset < copied || edit.byteOffset <= tagOffset || edit.byteLength < 0
                || edit.byteOffset + edit.byteLength >= tagEnd)
                return QStringLiteral("a break lies outside its start tag");
            const qint64 growth = edit.replacement.size() - edit.byteLength;
            shift += growth;
            fixedTags.back().length += growth;
            copied = edit.byteOffset + edit.byteLength;
        }
    }
    return QString();
}

} // namespace

// The fixed document as it should be, a piece at a time: the original's bytes up to an edit,
// the edit's replacement, and so on to the original's end.
class FixVerifier::ExpectedPieces
{
public:
    ExpectedPieces(const QByteArray &original, const QVector<Diagnostic> &diagnostics, qint64 from,
                   qint64 to)
        : m_original(original), m_diagnostics(diagnostics), m_copied(from), m_end(to)
    {
        nextPiece();
    }

    bool atEnd() const { return m_atEnd; }
    bool isReplacement() const { return m_isReplacement; }
    const char *data() const { return m_data; }
    qint64 size() const { return m_size; }

    void consume(qint64 size)
    {
        m_data += size;
        m_size -= size;
        while (m_size == 0 && !m_atEnd)
            nextPiece();
    }

private:
    void nextPiece()
    {
        const TextEdit *edit = nextEdit();
        if (m_originalNext) {
            // The original from the last edit on: up to the next edit, or to its end.
            m_originalNext = false;
            m_isReplacement = false;
            const qint64 end = edit ? edit->byteOffset : m_end;
            m_data = m_original.constData() + m_copied;
            m_size = qMax<qint64>(0, end - m_copied);
            m_copied = qMax(m_copied, end);
            return;
        }
        if (!edit) {
            m_atEnd = true;
            m_size = 0;
            return;
        }
        m_originalNext = true;
        m_isReplacement = true;
        m_data = edit->replacement.constData();
        m_size = edit->replacement.size();
        m_copied = edit->byteOffset + edit->byteLength;
        ++m_edit;
    }

    // The next safe edit, not yet taken.
    const TextEdit *nextEdit()
    {
        while (m_diagnostic < m_diagnostics.size()) {
            const Diagnostic &diagnostic = m_diagnostics.at(m_diagnostic);
            if (diagnostic.hasSafeFix() && m_edit < diagnostic.fix.edits.size())
                return &diagnostic.fix.edits.at(m_edit);
            ++m_diagnostic;
            m_edit = 0;
        }
        return nullptr;
    }

    const QByteArray &m_original;
    const QVector<Diagnostic> &m_diagnostics;
    int m_diagnostic = 0;
    int m_edit = 0;
    qint64 m_copied;
    const qint64 m_end;
    bool m_originalNext = true;
    bool m_isReplacement = false;
    bool m_atEnd = false;
    const char *m_data = nullptr;
    qint64 m_size = 0;
};

FixVerifier::FixVerifier(const QByteArray &original, const QVector<Diagnostic> &diagnostics,
                         const DocumentEncoding &encoding, const ReadingSelection &selection,
                         qint64 prolog, qint64 from, qint64 to)
    : m_original(original),
      m_diagnostics(diagnostics),
      m_encoding(encoding),
      m_selection(selection),
      m_prolog(prolog)
{
    if (m_prolog < 0 || from < 0 || to > original.size() || from > to) {
        m_error = QStringLiteral("the document's first start tag cannot be found in its bytes");
        return;
    }
    m_error = placeFixedTags(diagnostics, m_prolog, from, to, m_fixedTags);
    if (!m_error.isEmpty())
        return;
    m_expected = std::make_unique<ExpectedPieces>(original, diagnostics, from, to);
    const qint64 tagBytes =
            std::accumulate(m_fixedTags.cbegin(), m_fixedTags.cend(), qint64(m_fixedTags.size()),
                            [](qint64 sum, const TagRange &tag) { return sum + tag.length; });
    m_excerpt = std::make_unique<TagExcerpt>(encoding, original, m_prolog, tagBytes);

    // In the excerpts, the fixed elements are 1, 2... in order.
    m_excerptElements.resize(m_fixedTags.size());
    std::iota(m_excerptElements.begin(), m_excerptElements.end(), 1);
    // What the simple reader reads depends on the original alone: it is read on a thread of
    // its own meanwhile, unless the tags are long, when the readers' copies of their values
    // would all be held at once: then after the stream reader's. Leaving early waits for it.
    m_simple = std::async(
            tagBytes <= sideBySideExcerptBytes ? std::launch::async : std::launch::deferred,
            readOriginalValues, std::cref(m_original), std::cref(m_diagnostics),
            std::cref(m_encoding), m_prolog, std::cref(m_excerptElements), std::cref(m_selection));
}

FixVerifier::~FixVerifier()
{
    if (m_simple.valid())
        m_simple.wait();
}

void FixVerifier::write(const char *data, qint64 size)
{
    if (!m_error.isEmpty())
        return;
    const char *const end = data + size;
    while (data < end) {
        if (m_expected->atEnd()) {
            m_error = QStringLiteral("the fixed document differs from the original outside "
                                     "the breaks");
            return;
        }
        const qint64 piece = qMin<qint64>(end - data, m_expected->size());
        if (std::memcmp(data, m_expected->data(), size_t(piece)) != 0) {
            m_error = m_expected->isReplacement()
                    ? QStringLiteral("a break is not written as its reference")
                    : QStringLiteral("the fixed document differs from the original outside "
                                     "the breaks");
            return;
        }
        collectTagBytes(data, piece);
        m_expected->consume(piece);
        data += piece;
        m_written += piece;
    }
}

// The bytes of the fixed start tags, as they pass, for the excerpt read back.
void FixVerifier::collectTagBytes(const char *data, qint64 size)
{
    qint64 at = m_written;
    const qint64 end = m_written + size;
    while (at < end && m_tag < m_fixedTags.size()) {
        const TagRange &tag = m_fixedTags.at(m_tag);
        const qint64 tagEnd = tag.offset + tag.length;
        if (at < tag.offset) {
            at = qMin(end, tag.offset);
            continue;
        }
        const qint64 taken = qMin(end, tagEnd) - at;
        if (m_tagStart < 0)
            m_tagStart = m_excerpt->bytes().size();
        m_excerpt->append(data + (at - m_written), taken);
        at += taken;
        if (at == tagEnd) {
            if (!m_excerpt->endTag(m_tagStart))
                m_tagCutShort = true;
            m_tagStart = -1;
            ++m_tag;
        }
    }
}

QString FixVerifier::finish()
{
    if (!m_error.isEmpty())
        return m_error;
    if (!m_expected->atEnd())
        return QStringLiteral("the fixed document differs from the original outside the breaks");
    if (m_tagCutShort || m_tag != m_fixedTags.size())
        return QStringLiteral("a fixed start tag does not end in '>'");
    QByteArray excerpt = m_excerpt->finish();
    m_excerpt.reset();
    const FixedExcerptReading reading = readFixedExcerpt(excerpt, m_selection, m_diagnostics);
    const ExcerptValues &after = reading.values;
    if (!after.error.isEmpty())
        return QStringLiteral("the fixed start tags do not parse: %1").arg(after.error);
    // Each tag must come out as one element: none may take in another, or the excerpt's end.
    if (after.elementCount != qint64(m_fixedTags.size()) + 1)
        return QStringLiteral("the fixed start tags do not read as one element each");
    if (!reading.breaksLeft.isEmpty())
        return reading.breaksLeft;
    excerpt = QByteArray(); // not held while the simple reader reads, where it comes after

    const ExcerptValues before = m_simple.get();
    if (!before.error.isEmpty())
        return before.error;
    return compareValues(m_diagnostics, before, after);
}

QString verifyFix(const QByteArray &original, const QByteArray &fixed,
                  const QVector<Diagnostic> &diagnostics, const DocumentEncoding &encoding,
                  const ReadingSelection &selection)
{
    FixVerifier verifier(original, diagnostics, encoding, selection,
                         prologLength(original, encoding), 0, original.size());
    verifier.write(fixed.constData(), fixed.size());
    return verifier.finish();
}

} // namespace XmlLineBreaks
