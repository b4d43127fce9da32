#include "text/documentencoding.h"

#include <QHash>

#include <mutex>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#else
#include <QStringConverter>
#endif

namespace XmlLineBreaks {

namespace {

// What QXmlStreamReader takes from a document's first bytes before it has read any
// declaration: a byte order mark, or "<" in UTF-32 or UTF-16, else UTF-8.
QByteArray encodingOfFirstBytes(const QByteArray &bytes)
{
    const auto at = [&bytes](int i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0x100; };
    if ((at(0) == 0 && at(1) == 0 && at(2) == 0xfe && at(3) == 0xff)
        || (at(0) == 0xff && at(1) == 0xfe && at(2) == 0 && at(3) == 0))
        return "UTF-32";
    if (at(0) == 0x3c && at(1) == 0 && at(2) == 0 && at(3) == 0)
        return "UTF-32LE";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == 0x3c)
        return "UTF-32BE";
    if ((at(0) == 0xfe && at(1) == 0xff) || (at(0) == 0xff && at(1) == 0xfe))
        return "UTF-16";
    if (at(0) == 0x3c && at(1) == 0)
        return "UTF-16LE";
    if (at(0) == 0 && at(1) == 0x3c)
        return "UTF-16BE";
    return "UTF-8";
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)

// Qt 5 looks a name up among all of ICU's aliases each time, under a lock of its own (some
// 300,000 instructions), and a codec lives as long as the application: each name's is kept,
// the first few hundred names that load (a name that does not is tried again each time).
constexpr int keptCodecNames = 256;

QTextCodec *sharedCodecNamed(const QByteArray &name)
{
    static std::mutex mutex;
    static QHash<QByteArray, QTextCodec *> codecs;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = codecs.constFind(name);
    if (found != codecs.constEnd())
        return found.value();
    QTextCodec *const codec = QTextCodec::codecForName(name);
    if (codec && codecs.size() < keptCodecNames)
        codecs.insert(name, codec);
    return codec;
}

QTextCodec *codecNamed(const QByteArray &name)
{
    // The thread's last name first: a finding's line is decoded by each finding, and the
    // threads of a run of many files would otherwise wait on each other's lookups.
    thread_local QByteArray lastName;
    thread_local QTextCodec *lastCodec = nullptr;
    if (lastCodec && name == lastName)
        return lastCodec;
    QTextCodec *const codec = sharedCodecNamed(name);
    if (codec) {
        lastName = name;
        lastCodec = codec;
    }
    return codec;
}

QString decodeWith(const QByteArray &name, const char *bytes, qsizetype size)
{
    // What a new QTextDecoder does, with its state on the stack: a finding's line is decoded
    // for every finding, and a decoder is an allocation of its own.
    QTextCodec::ConverterState state;
    return codecNamed(name)->toUnicode(bytes, int(size), &state);
}

#else

QString decodeWith(const QByteArray &name, const char *bytes, qsizetype size)
{
    QStringDecoder decoder(name.constData());
    return decoder.decode(QByteArrayView(bytes, size));
}

#endif

bool canLoad(const QByteArray &name)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return codecNamed(name) != nullptr;
#else
    return QStringDecoder(name.constData()).isValid();
#endif
}

// Every byte, one at a time, through one decoder (a decoder for each byte costs a converter
// opened each time): a byte that begins a sequence, or shifts the decoder's state, gives no
// character of its own there, and fails the test.
bool decodesSingleBytes(const QByteArray &name)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const std::unique_ptr<QTextDecoder> decoder(codecNamed(name)->makeDecoder());
    const auto decodeByte = [&decoder](const char *c) { return decoder->toUnicode(c, 1); };
#else
    QStringDecoder decoder(name.constData());
    const auto decodeByte = [&decoder](const char *c) -> QString {
        return decoder.decode(QByteArrayView(c, 1));
    };
#endif
    for (int byte = 0; byte < 0x100; ++byte) {
        const char c = char(byte);
        const QString decoded = decodeByte(&c);
        if (decoded.size() != 1 || (byte < 0x80 && decoded.at(0).unicode() != byte))
            return false;
    }
    return true;
}

// One character per byte, and ASCII as itself: markup can be read in the bytes directly. Told
// once for each name, for all threads: trying every byte costs a converter for each.
bool isSingleByte(const QByteArray &name)
{
    static std::mutex mutex;
    static QHash<QByteArray, bool> known;
    const QByteArray key = name.toLower();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = known.constFind(key);
        if (found != known.constEnd())
            return found.value();
    }
    const bool singleByte = decodesSingleBytes(name);
    const std::lock_guard<std::mutex> lock(mutex);
    known.insert(key, singleByte);
    return singleByte;
}

bool isNamed(const QByteArray &name, std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

DocumentEncoding DocumentEncoding::forDocument(const QByteArray &bytes, const QString &declaredName)
{
    DocumentEncoding encoding;
    // A declaration replaces what the first bytes showed, as it does in the reader.
    encoding.m_codecName =
            declaredName.isEmpty() ? encodingOfFirstBytes(bytes) : declaredName.toLatin1();
    encoding.m_name = QString::fromLatin1(encoding.m_codecName);
    // UTF-8, the most common by far, needs no codec looked up: the lookups share one lock.
    const bool utf8 = isNamed(encoding.m_codecName, { "UTF-8", "UTF8" });
    if (!utf8 && !canLoad(encoding.m_codecName)) {
        encoding.m_errorString =
                QStringLiteral("encoding %1 cannot be loaded").arg(encoding.m_name);
        return encoding;
    }
    encoding.m_valid = true;

    const auto startsWith = [&bytes](const char *mark) { return bytes.startsWith(mark); };
    const QByteArray &name = encoding.m_codecName;
    if (utf8) {
        encoding.m_units = Units::Utf8;
        encoding.m_byteOrderMarkLength = startsWith("\xef\xbb\xbf") ? 3 : 0;
    } else if (isNamed(name, { "UTF-16", "UTF-16LE", "UTF-16BE" })) {
        // Without a mark, UTF-16 is big-endian; a mark that contradicts the name is read as a
        // character, and the reader stops at it.
        const bool littleMark = startsWith("\xff\xfe");
        const bool bigMark = startsWith("\xfe\xff");
        const bool little =
                isNamed(name, { "UTF-16LE" }) || (isNamed(name, { "UTF-16" }) && littleMark);
        encoding.m_units = little ? Units::Utf16LittleEndian : Units::Utf16BigEndian;
        encoding.m_byteOrderMarkLength = (little ? littleMark : bigMark) ? 2 : 0;
    } else if (isSingleByte(name)) {
        encoding.m_units = Units::SingleByte;
    } else {
        encoding.m_units = Units::Decoded;
        // Past such a mark the reader reads on only with a decoder of UTF-16 or UTF-32, by one
        // of its other names; their encoders write the machine's byte order, not the mark's.
        if (bytes.startsWith(QByteArray("\xff\xfe\0\0", 4)))
            encoding.m_encoderName = "UTF-32LE";
        else if (bytes.startsWith(QByteArray("\0\0\xfe\xff", 4)))
            encoding.m_encoderName = "UTF-32BE";
        else if (startsWith("\xff\xfe"))
            encoding.m_encoderName = "UTF-16LE";
        else if (startsWith("\xfe\xff"))
            encoding.m_encoderName = "UTF-16BE";
    }
    return encoding;
}

QByteArray DocumentEncoding::encode(const QString &text) const
{
    if (m_units == Units::Utf8)
        return text.toUtf8();
    // Plain UTF-16 would be written in the machine's byte order, not the document's.
    const QByteArray name = m_units == Units::Utf16LittleEndian ? QByteArray("UTF-16LE")
            : m_units == Units::Utf16BigEndian                  ? QByteArray("UTF-16BE")
            : m_encoderName.isEmpty()                           ? m_codecName
                                                                : m_encoderName;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const std::unique_ptr<QTextEncoder> encoder(
            codecNamed(name)->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
#else
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    return encoder.encode(text);
#endif
}

QString DocumentEncoding::decode(const char *bytes, qsizetype size) const
{
    // ASCII is itself in UTF-8 and in every single-byte encoding here (isSingleByte() tells),
    // and nearly every finding's line is ASCII: no codec is asked for it.
    if (m_units == Units::Utf8 || m_units == Units::SingleByte) {
        qsizetype at = 0;
        while (at < size && uchar(bytes[at]) < 0x80)
            ++at;
        if (at == size)
            return QString::fromLatin1(bytes, int(size));
    }
    return decodeWith(m_codecName, bytes, size);
}

void DocumentEncoding::decodeWithOffsets(const QByteArray &bytes, QString &text,
                                         std::vector<qint64> &starts) const
{
    text.clear();
    starts.clear();
    text.reserve(bytes.size());
    starts.reserve(size_t(bytes.size()) + 1);
    // Byte by byte, so that each character is known by the byte that completes it; a decoder
    // that holds a complete character back until a later byte would shift the starts, and the
    // markup found at them would not match: the caller checks it does.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const std::unique_ptr<QTextDecoder> decoder(codecNamed(m_codecName)->makeDecoder());
    QString piece;
#else
    QStringDecoder decoder(m_codecName.constData());
#endif
    qint64 start = 0;
    for (qint64 at = 0; at < bytes.size(); ++at) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // For UTF-8, Qt 5's decoder appends to the target where other codecs replace it.
        piece.resize(0);
        decoder->toUnicode(&piece, bytes.constData() + at, 1);
        const qsizetype produced = piece.size();
        const QChar *produce = piece.constData();
#else
        const QString piece = decoder.decode(QByteArrayView(bytes.constData() + at, 1));
        const qsizetype produced = piece.size();
        const QChar *produce = piece.constData();
#endif
        if (produced == 0)
            continue;
        text.append(produce, int(produced));
        starts.insert(starts.end(), size_t(produced), start);
        start = at + 1;
    }
    starts.push_back(bytes.size());
}

} // namespace XmlLineBreaks
