#include "src/xmlreadings.h"

#include "src/attributereport.h"
#include "src/readinglog.h"
#include "src/saxattributes.h"
#include "src/stackbudget.h"
#include "src/textvaluerewrite.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlAttributes>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlLocator>
#include <QXmlParseException>
#include <QXmlSimpleReader>

#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace {

constexpr QIODevice::OpenMode readMode = QIODevice::ReadOnly | QIODevice::Text;

ReadingLimits &currentLimits()
{
    static ReadingLimits limits = defaultReadingLimits();
    return limits;
}

// One start tag that the selection takes, reported once per chosen attribute.
void reportStreamElement(const QXmlStreamReader &xml, qint64 elementIndex, Reading reading,
                         ReadingSink &sink, const ReadingSelection &selection,
                         ValueTransform transform)
{
    ReportedValue reported;
    reported.elementIndex = elementIndex;
    reported.lineNumber = xml.lineNumber();
    reported.columnNumber = xml.columnNumber();
    reported.elementName = xml.name().toString();
    const QXmlStreamAttributes attributes = xml.attributes();
    reportChosenAttributes(StreamAttributes(attributes, transform), selection, reported,
                           [&](const ReportedValue &value) { sink.valueRead(reading, value); });
}

// The scan that all three stream-reader readings share: the chosen values of every start
// tag that the selection takes, and the reader's error, if any, once the scan has stopped.
void scanElements(QXmlStreamReader &xml, Reading reading, ReadingSink &sink,
                  const ReadingSelection &selection, ValueTransform transform = valueAsRead)
{
    qint64 elementIndex = -1;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        ++elementIndex;
        if (selection.selectsElement(xml.name(), xml.qualifiedName()))
            reportStreamElement(xml, elementIndex, reading, sink, selection, transform);
    }
    if (xml.hasError()) {
        sink.failed(reading,
                    ReadingEnd::failedWith(ReadingFailure::ParseError, xml.errorString(),
                                           xml.lineNumber(), xml.columnNumber()));
    }
}

void scanFile(const QString &filePath, Reading reading, ReadingSink &sink,
              const ReadingSelection &selection, ValueTransform transform = valueAsRead)
{
    // Qt reports a string it cannot make that way; the reader and its text are gone by the
    // time the failure is written.
    try {
        QFile file(filePath);
        if (!file.open(readMode)) {
            sink.failed(reading,
                        ReadingEnd::failedWith(ReadingFailure::OpenFailed, file.errorString()));
            return;
        }
        QXmlStreamReader xml(&file);
        sink.started(reading);
        scanElements(xml, reading, sink, selection, transform);
        file.close();
    } catch (const std::bad_alloc &) {
        sink.failed(reading, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
    }
}

// Like QString(const QByteArray &) in Qt 5: UTF-8 up to the first NUL byte.
QString decodeUpToFirstNul(const QByteArray &bytes)
{
    const void *nul = std::memchr(bytes.constData(), '\0', size_t(bytes.size()));
    const qsizetype length =
            nul ? static_cast<const char *>(nul) - bytes.constData() : bytes.size();
    return QString::fromUtf8(bytes.constData(), length);
}

} // namespace

ReadingLimits defaultReadingLimits()
{
    ReadingLimits limits;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Memory runs out long before these.
    limits.maximumBytes = std::numeric_limits<qsizetype>::max() / 2;
    limits.maximumTextLength = limits.maximumBytes / 2;
#else
    // Qt 5 allocates at most INT_MAX bytes for one array, its header included.
    limits.maximumBytes = std::numeric_limits<int>::max() - 32;
    limits.maximumTextLength = limits.maximumBytes / 2;
#endif
    return limits;
}

ReadingLimits readingLimits()
{
    return currentLimits();
}

void setReadingLimits(const ReadingLimits &limits)
{
    currentLimits() = limits;
}

QString preprocessXML(const QString &filePath)
{
    ReadingLog log;
    return preprocessXML(filePath, log);
}

QString preprocessXML(const QString &filePath, ReadingSink &sink)
{
    const ReadingLimits limits = readingLimits();
    try {
        QFile file(filePath);
        if (!file.open(readMode)) {
            sink.failed(Reading::Preprocessed,
                        ReadingEnd::failedWith(ReadingFailure::OpenFailed, file.errorString()));
            return QString();
        }
        // readAll() gives an empty array for a file larger than one array holds, and a short
        // one where it stops reading.
        const qint64 size = file.size();
        if (size > limits.maximumBytes) {
            sink.failed(Reading::Preprocessed, ReadingEnd::failedWith(ReadingFailure::ReadFailed));
            return QString();
        }
        // Decoding sizes the text for one character a byte before it counts them.
        if (size > limits.maximumTextLength) {
            sink.failed(Reading::Preprocessed, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
            return QString();
        }
        QString content;
        {
            // The bytes go as soon as they are decoded, before the text is rewritten.
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError || !file.atEnd()) {
                sink.failed(Reading::Preprocessed,
                            ReadingEnd::failedWith(ReadingFailure::ReadFailed, file.errorString()));
                return QString();
            }
            file.close();
            content = decodeUpToFirstNul(bytes);
        }
        return rewriteTextValueLineFeeds(std::move(content));
    } catch (const std::bad_alloc &) {
        sink.failed(Reading::Preprocessed, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
        return QString();
    }
}

void parsePreprocessedXML(QString xmlContent)
{
    ReadingLog log;
    parsePreprocessedXML(std::move(xmlContent), log);
}

void parsePreprocessedXML(QString xmlContent, ReadingSink &sink, const ReadingSelection &selection)
{
    // The reader keeps the text as UTF-8 in one array sized for three bytes a character; Qt 5
    // sizes it with an int, which would wrap instead of failing.
    if (xmlContent.size() > readingLimits().maximumBytes / 3) {
        xmlContent.clear();
        sink.failed(Reading::Preprocessed, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
        return;
    }
    try {
        QXmlStreamReader xml(xmlContent);
        // The reader works on a copy of its own; dropping this one while it scans saves twice
        // the size of the document.
        xmlContent.clear();
        sink.started(Reading::Preprocessed);
        scanElements(xml, Reading::Preprocessed, sink, selection);
    } catch (const std::bad_alloc &) {
        xmlContent.clear();
        sink.failed(Reading::Preprocessed, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
    }
}

void readPreprocessedXML(const QString &filePath)
{
    ReadingLog log;
    readPreprocessedXML(filePath, log);
}

void readPreprocessedXML(const QString &filePath, ReadingSink &sink,
                         const ReadingSelection &selection)
{
    QString preprocessedContent = preprocessXML(filePath, sink);
    if (!preprocessedContent.isEmpty())
        parsePreprocessedXML(std::move(preprocessedContent), sink, selection);
}

QString processAttributeValue(const QString &value)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\n\r]+"));
    static const QString lineFeedReference = QStringLiteral("&#10;");
    QString processedValue = value;
    if (processedValue.contains(QLatin1Char('\n')) || processedValue.contains(QLatin1Char('\r')))
        processedValue.replace(lineBreaks, lineFeedReference);
    return processedValue;
}

void newParseWithQXmlStreamReader(const QString &filePath)
{
    ReadingLog log;
    newParseWithQXmlStreamReader(filePath, log);
}

void newParseWithQXmlStreamReader(const QString &filePath, ReadingSink &sink,
                                  const ReadingSelection &selection)
{
    scanFile(filePath, Reading::Replacement, sink, selection, processAttributeValue);
}

void parseWithQXmlStreamReader(const QString &filePath)
{
    ReadingLog log;
    parseWithQXmlStreamReader(filePath, log);
}

void parseWithQXmlStreamReader(const QString &filePath, ReadingSink &sink,
                               const ReadingSelection &selection)
{
    scanFile(filePath, Reading::Plain, sink, selection);
}

// The SAX classes are deprecated in Qt 5.15; this reading is about exactly them.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

// Reports what the simple reader delivers, as the fourth reading.
class SimpleHandler : public QXmlDefaultHandler
{
public:
    SimpleHandler(ReadingSink &sink, const ReadingSelection &selection)
        : m_sink(sink), m_selection(selection)
    {
    }

    void setDocumentLocator(QXmlLocator *locator) override { m_locator = locator; }

    bool startDocument() override
    {
        m_stack.emplace();
        return true;
    }

    bool startElement(const QString &, const QString &, const QString &qName,
                      const QXmlAttributes &attributes) override
    {
        // The reader recurses once per level; refusing the element ends the parse while
        // the rest of it still fits in the thread's stack.
        if (m_stack && m_stack->remainingBytes() < simpleReaderStackReserve) {
            m_errorMessage = QStringLiteral("nested deeper than the stack allows");
            return false;
        }
        ++m_elementIndex;
        if (m_selection.selectsElement(qName))
            report(qName, attributes);
        return true;
    }

    // Keeps the reader's own words; the parse ends as it would without an error handler.
    bool fatalError(const QXmlParseException &exception) override
    {
        if (m_errorMessage.isEmpty())
            m_errorMessage = exception.message();
        return false;
    }

    ReadingEnd position() const
    {
        ReadingEnd error = ReadingEnd::failedWith(ReadingFailure::ParseError, m_errorMessage);
        if (m_locator) {
            error.lineNumber = m_locator->lineNumber();
            error.columnNumber = m_locator->columnNumber();
        }
        return error;
    }

private:
    void report(const QString &qName, const QXmlAttributes &attributes)
    {
        ReportedValue reported;
        reported.elementIndex = m_elementIndex;
        if (m_locator) {
            reported.lineNumber = m_locator->lineNumber();
            reported.columnNumber = m_locator->columnNumber();
        }
        reported.elementName = qName;
        reportChosenAttributes(
                SaxAttributes(attributes), m_selection, reported,
                [this](const ReportedValue &value) { m_sink.valueRead(Reading::Simple, value); });
    }

    ReadingSink &m_sink;
    const ReadingSelection &m_selection;
    QXmlLocator *m_locator = nullptr;
    QString m_errorMessage;
    std::optional<StackBudget> m_stack; // made on the thread that parses
    qint64 m_elementIndex = -1;
};

} // namespace

void parseWithQXmlSimpleReader(const QString &filePath)
{
    ReadingLog log;
    parseWithQXmlSimpleReader(filePath, log);
}

void parseWithQXmlSimpleReader(const QString &filePath, ReadingSink &sink,
                               const ReadingSelection &selection)
{
    // Qt reports a string it cannot make that way; the reader and its text are gone by the
    // time the failure is written.
    try {
        QFile file(filePath);
        if (!file.open(readMode)) {
            sink.failed(Reading::Simple,
                        ReadingEnd::failedWith(ReadingFailure::OpenFailed, file.errorString()));
            return;
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // Qt 6's reader counts the characters of one text with an int and crashes past it;
        // a file no larger cannot hold such a text.
        if (file.size() > std::numeric_limits<int>::max()) {
            sink.failed(Reading::Simple, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
            return;
        }
#endif
        QXmlInputSource source(&file);
        QXmlSimpleReader reader;
        SimpleHandler handler(sink, selection);
        reader.setContentHandler(&handler);
        reader.setErrorHandler(&handler);
        sink.started(Reading::Simple);
        if (!reader.parse(&source))
            sink.failed(Reading::Simple, handler.position());
        file.close();
    } catch (const std::bad_alloc &) {
        sink.failed(Reading::Simple, ReadingEnd::failedWith(ReadingFailure::OutOfMemory));
    }
}

QT_WARNING_POP

void runReadings(const QString &filePath)
{
    ReadingLog log;
    runReadings(filePath, log);
}

void runReadings(const QString &filePath, ReadingSink &sink, const ReadingSelection &selection)
{
    readPreprocessedXML(filePath, sink, selection);
    newParseWithQXmlStreamReader(filePath, sink, selection);
    parseWithQXmlStreamReader(filePath, sink, selection);
    parseWithQXmlSimpleReader(filePath, sink, selection);
}
