#include "comparison/documentscan.h"

#include "comparison/attributedefaults.h"
#include "comparison/entityexpansion.h"
#include "text/codeunits.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace XmlLineBreaks {

namespace {

std::mutex readStepMutex;
std::function<void(ReadStep)> readStepHook;

// The most the scan asks of the file at once.
constexpr qint64 readPiece = 1 << 20;

// Every byte that may open an element or an entity reference, in any encoding Qt reads
// that keeps ASCII's bytes (UTF-16 included).
qint64 countMarkupBytes(const char *data, qint64 size)
{
    qint64 count = 0;
    for (qint64 at = 0; at < size; ++at)
        count += data[at] == '<' || data[at] == '&';
    return count;
}

qint64 countMarkupBytes(QFile &file)
{
    if (!file.seek(0))
        return 0;
    qint64 count = 0;
    QByteArray chunk;
    while (!(chunk = file.read(readPiece)).isEmpty())
        count += countMarkupBytes(chunk.constData(), chunk.size());
    return count;
}

// The file's bytes, held in memory, for the reader to read.
class MemoryDevice : public QIODevice
{
public:
    MemoryDevice(const char *data, qint64 size) : m_data(data), m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 length = qBound<qint64>(0, m_size - pos(), maxSize);
        // An empty file's bytes have no address: memcpy() takes none, even for no bytes.
        if (length > 0)
            std::memcpy(data, m_data + pos(), size_t(length));
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const char *const m_data;
    const qint64 m_size;
};

// The size bytes that the file had when its size was taken, read a piece at a time. False, with
// the reason, where a read fails or the file gives fewer bytes (it shrank) or more (it grew).
bool readWhole(QFile &file, qint64 size, std::vector<char> &bytes, QString &error)
{
    bytes.resize(size_t(size));
    qint64 read = 0;
    while (read < size) {
        const qint64 got = file.read(bytes.data() + read, qMin(size - read, readPiece));
        if (got <= 0)
            break;
        read += got;
    }
    char beyond = 0;
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
    } else if (read < size) {
        error = QStringLiteral("it shrank while it was read: it gave %1 of its %2 bytes")
                        .arg(read)
                        .arg(size);
    } else if (file.read(&beyond, 1) > 0) {
        error = QStringLiteral("it grew while it was read: past its %1 bytes").arg(size);
    }
    return error.isEmpty();
}

// The pass's reader and what it counts as it goes.
class ScanPass
{
public:
    ScanPass(QIODevice &device, const ReadingSelection &selection, DocumentScan &scan)
        : m_xml(&device), m_selection(selection), m_scan(scan)
    {
    }

    // Reads up to the first start tag, and returns the encoding the declaration names, if any.
    QString readProlog()
    {
        QString declaredEncoding;
        while (!m_xml.atEnd() && !m_xml.hasError()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartDocument)
                declaredEncoding = m_xml.documentEncoding().toString();
            else if (token == QXmlStreamReader::DTD)
                declareEntities();
            else if (token == QXmlStreamReader::StartElement)
                break;
        }
        return declaredEncoding;
    }

    // What the references from the first start tag on expand to, in the units of the
    // document; the reader stands at that tag.
    template<typename Units, typename Offsets>
    void countExpansion(const Units &units, Offsets offsets)
    {
        if (m_expansion.isEmpty() || !m_xml.isStartElement())
            return;
        qint64 begin = qMin(offsets.unitAt(m_xml.characterOffset()), units.size);
        while (begin > 0 && units.at(begin) != '<')
            --begin;
        declareDefaults(units, begin);
        m_expansion.referencesIn(units, begin);
        noteExpansion();
    }

    // Reads on from the first start tag to the end; place(xml) gives where the start tag just
    // read begins.
    template<typename Place>
    void readElements(Place &&place)
    {
        for (; !m_xml.atEnd() && !m_xml.hasError(); m_xml.readNext()) {
            switch (m_xml.tokenType()) {
            case QXmlStreamReader::StartElement: {
                // An element past the bound is as far as the scan goes: the document is refused.
                if (countsDefaults() && !countDefaultsTaken())
                    return;
                ++m_elementIndex;
                m_maximumDepth = qMax(m_maximumDepth, ++m_depth);
                if (m_selection.selectsElementByEitherName(m_xml.name(), m_xml.qualifiedName())) {
                    StartTagPosition position = place(m_xml);
                    position.elementIndex = m_elementIndex;
                    m_scan.startTags.append(position);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                --m_depth;
                break;
            default:
                break;
            }
        }
    }

    // Whether a default that an element takes may expand references: where the DTD declares
    // entities.
    bool countsDefaults() const { return !m_expansion.isEmpty(); }

    // countMarkup() counts the bytes that may open markup, where the scan stopped at an error.
    template<typename CountMarkup>
    void finish(CountMarkup &&countMarkup)
    {
        m_scan.complete = !m_xml.hasError();
        m_scan.depthBound = m_maximumDepth + m_entities;
        if (!m_scan.complete)
            m_scan.depthBound += countMarkup();
    }

private:
    void declareEntities()
    {
        const QXmlStreamEntityDeclarations declarations = m_xml.entityDeclarations();
        m_entities += declarations.size();
        // Internal ones only: no reader reads an external entity.
        for (const QXmlStreamEntityDeclaration &entity : declarations) {
            if (entity.systemId().isEmpty() && entity.notationName().isEmpty())
                m_expansion.declare(entity.name().toString(), entity.value().toString());
        }
    }

    // The ATTLIST defaults of the prolog, in units up to the first start tag: a default's
    // references are expanded where it is declared, and again in each element that takes it.
    // The first declaration of an attribute binds.
    template<typename Units>
    void declareDefaults(const Units &units, qint64 end)
    {
        for (const AttributeDefault &declared : attributeDefaults(units, 0, end)) {
            const QString key = declared.elementName + QLatin1Char(' ') + declared.attributeName;
            if (m_declaredDefaults.contains(key))
                continue;
            m_declaredDefaults.insert(key);
            const qint64 characters = m_expansion.expansionOf(declared.value);
            m_expansion.add(characters);
            if (characters > 0)
                m_defaults.insert(key, characters);
        }
    }

    // The defaults that the element the reader stands at takes, counted; false once the count
    // is past the bound.
    bool countDefaultsTaken()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (!attribute.isDefault())
                continue;
            const QString key = m_xml.qualifiedName().toString() + QLatin1Char(' ')
                    + attribute.qualifiedName().toString();
            const auto characters = m_defaults.constFind(key);
            if (characters != m_defaults.constEnd())
                m_expansion.add(*characters);
            else if (!m_declaredDefaults.contains(key))
                // Declared where it is not written out (a parameter entity brought it): all of
                // the value the reader gives counts.
                m_expansion.add(attribute.value().size());
        }
        noteExpansion();
        return !m_expansion.exceeded();
    }

    void noteExpansion()
    {
        m_scan.entityCharacters = m_expansion.characters();
        if (m_expansion.exceeded())
            m_scan.refusal = m_expansion.refusal();
    }

    QXmlStreamReader m_xml;
    const ReadingSelection &m_selection;
    DocumentScan &m_scan;
    qint64 m_depth = 0;
    qint64 m_maximumDepth = 0;
    qint64 m_entities = 0;
    qint64 m_elementIndex = -1;
    EntityExpansion m_expansion;
    // What each default with references expands to, by "ELEMENT ATTRIBUTE".
    QHash<QString, qint64> m_defaults;
    QSet<QString> m_declaredDefaults;
};

// Where the start tag that the reader has just read begins in the file's code units: its
// "<", found back from where the reader stands, at the tag's end. An element of an entity's
// replacement text is placed at the reference, where the reader stands after its ";".
template<typename Units, typename Offsets>
StartTagPosition placeInUnits(const QXmlStreamReader &xml, const Units &units, Offsets &offsets,
                              LineCursor<Units> &lines)
{
    const qint64 end = offsets.unitAt(xml.characterOffset());
    if (end < 1 || end > units.size)
        return {};
    const uint last = units.at(end - 1);
    const uint opening = last == '>' ? '<' : last == ';' ? '&' : 0;
    qint64 begin = end - 1;
    while (opening && begin > 0 && units.at(begin) != opening)
        --begin;
    if (!opening || units.at(begin) != opening)
        return {};
    const qint64 column = lines.columnAt(begin);
    return { 0, lines.lineNumber, column };
}

// Calls work(units, offsets, firstUnit) as withCodeUnits() does, on the held bytes of a file
// of any size; false where the encoding needs the text decoded whole and the file is too large
// for one array.
template<typename Work>
bool withHeldUnits(const uchar *data, qint64 size, const DocumentEncoding &encoding, Work &&work)
{
    const int mark = encoding.byteOrderMarkLength();
    switch (encoding.units()) {
    case DocumentEncoding::Units::Utf8:
        work(Utf8Units { data, size }, Utf8Offsets { data, size, mark }, qint64(mark));
        return true;
    case DocumentEncoding::Units::SingleByte:
        work(SingleByteUnits { data, size, &encoding }, FixedOffsets { 0 }, qint64(0));
        return true;
    case DocumentEncoding::Units::Utf16LittleEndian:
        work(Utf16Units<false> { data, size / 2 }, FixedOffsets { mark / 2 }, qint64(mark / 2));
        return true;
    case DocumentEncoding::Units::Utf16BigEndian:
        work(Utf16Units<true> { data, size / 2 }, FixedOffsets { mark / 2 }, qint64(mark / 2));
        return true;
    case DocumentEncoding::Units::Decoded:
        if (size > std::numeric_limits<int>::max())
            return false;
        withCodeUnits(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)),
                      encoding, work);
        return true;
    }
    return false;
}

StartTagPosition unplaced(const QXmlStreamReader &)
{
    return {};
}

// The pass that places the start tags in the file's bytes, held in memory. An encoding that
// cannot be loaded, or a text too large to decode whole, leaves them unplaced. With prologOnly,
// the expansion alone is counted, and no start tag placed (the elements are read only where
// they may take a default that expands).
void scanHeld(const uchar *data, qint64 size, const ReadingSelection &selection, DocumentScan &scan,
              bool prologOnly = false)
{
    MemoryDevice device(reinterpret_cast<const char *>(data), size);
    ScanPass pass(device, selection, scan);
    const QString declared = pass.readProlog();
    // The encoding is told by the declaration, or else by the first four bytes.
    const DocumentEncoding encoding = DocumentEncoding::forDocument(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                    int(qMin<qint64>(size, 4))),
            declared);
    const bool placed = encoding.isValid()
            && withHeldUnits(data, size, encoding,
                             [&](const auto &units, auto offsets, qint64 firstUnit) {
                                 pass.countExpansion(units, offsets);
                                 if (prologOnly) {
                                     if (pass.countsDefaults())
                                         pass.readElements(unplaced);
                                     return;
                                 }
                                 LineCursor<std::decay_t<decltype(units)>> lines(units, firstUnit);
                                 pass.readElements([&](const QXmlStreamReader &xml) {
                                     return placeInUnits(xml, units, offsets, lines);
                                 });
                             });
    if (!placed && (!prologOnly || pass.countsDefaults()))
        pass.readElements(unplaced);
    if (prologOnly)
        return;
    pass.finish([&] { return countMarkupBytes(reinterpret_cast<const char *>(data), size); });
}

// The pass that reads through the device and places nothing.
template<typename CountMarkup>
void scanUnplaced(QIODevice &device, const ReadingSelection &selection, DocumentScan &scan,
                  CountMarkup &&countMarkup)
{
    ScanPass pass(device, selection, scan);
    pass.readProlog();
    pass.readElements(unplaced);
    pass.finish(countMarkup);
}

} // namespace

const StartTagPosition *DocumentScan::startTag(qint64 elementIndex) const
{
    const auto found = std::lower_bound(
            startTags.cbegin(), startTags.cend(), elementIndex,
            [](const StartTagPosition &tag, qint64 index) { return tag.elementIndex < index; });
    return found != startTags.cend() && found->elementIndex == elementIndex ? &*found : nullptr;
}

DocumentScan scanDocument(const QString &filePath, const ReadingSelection &selection)
{
    DocumentScan scan;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return scan;
    // The reader reads the bytes held, and its start tags are found in the same bytes: what
    // the scan sees is the file as it was when its size was taken, or an error.
    const qint64 size = file.size();
    reachReadStep(ReadStep::SizeTaken);
    std::vector<char> bytes;
    try {
        if (!readWhole(file, size, bytes, scan.readError))
            return scan;
    } catch (const std::bad_alloc &) {
        // Too large to hold: read as the reader goes, with no start tag placed.
        std::vector<char>().swap(bytes);
        if (file.seek(0))
            scanUnplaced(file, selection, scan, [&] { return countMarkupBytes(file); });
        return scan;
    }
    const auto *const data = reinterpret_cast<const uchar *>(bytes.data());
    try {
        scanHeld(data, size, selection, scan);
    } catch (const std::bad_alloc &) {
        // A text decoded whole that does not fit: the start tags are left unplaced.
        scan = DocumentScan();
        MemoryDevice device(bytes.data(), size);
        scanUnplaced(device, selection, scan, [&] { return countMarkupBytes(bytes.data(), size); });
    }
    return scan;
}

QString comparisonRefusal(const QByteArray &bytes)
{
    DocumentScan scan;
    try {
        scanHeld(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(),
                 ReadingSelection(), scan, true);
    } catch (const std::bad_alloc &) {
        // A text decoded whole that does not fit: the comparison tells what it can.
        return QString();
    }
    return scan.refusal;
}

void setReadStepHook(std::function<void(ReadStep)> hook)
{
    const std::lock_guard<std::mutex> lock(readStepMutex);
    readStepHook = std::move(hook);
}

void reachReadStep(ReadStep step)
{
    std::function<void(ReadStep)> hook;
    {
        const std::lock_guard<std::mutex> lock(readStepMutex);
        hook = readStepHook;
    }
    if (hook)
        hook(step);
}

} // namespace XmlLineBreaks
