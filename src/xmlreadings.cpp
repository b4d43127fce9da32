#include "xmlreadings.h"

#include "textvaluerewrite.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlAttributes>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr QIODevice::OpenMode readMode = QIODevice::ReadOnly | QIODevice::Text;

using ValueTransform = QString (*)(const QString &);

// The scan that all three stream-reader readings share: one report line per matching start
// tag, and the reader's error, if any, once the scan has stopped.
void reportElements(QXmlStreamReader &xml, const char *label, ValueTransform transform = nullptr)
{
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() != QLatin1String("INVALID_ELEMENT")
            && xml.name() != QLatin1String("VALID_ELEMENT"))
            continue;
        QString textAttribute = xml.attributes().value(QStringLiteral("TEXT")).toString();
        if (transform)
            textAttribute = transform(textAttribute);
        qDebug() << xml.name() << label << textAttribute;
    }
    if (xml.hasError())
        qDebug() << "Error parsing XML with QXmlStreamReader:" << xml.errorString();
}

void scanFile(const QString &filePath, const char *header, const char *label,
              ValueTransform transform = nullptr)
{
    QFile file(filePath);
    if (!file.open(readMode)) {
        qDebug() << "Failed to open file with QXmlStreamReader.";
        return;
    }
    QXmlStreamReader xml(&file);
    qDebug() << header;
    reportElements(xml, label, transform);
    file.close();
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

QString preprocessXML(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(readMode)) {
        qDebug() << "Failed to open file for preprocessing.";
        return QString();
    }
    QString content = decodeUpToFirstNul(file.readAll());
    file.close();
    return rewriteTextValueLineFeeds(std::move(content));
}

void parsePreprocessedXML(QString xmlContent)
{
    QXmlStreamReader xml(xmlContent);
    // The reader works on a copy of its own; dropping this one while it scans saves twice the
    // size of the document.
    xmlContent.clear();
    qDebug() << "\nParsing preprocessed XML with QXmlStreamReader:";
    reportElements(xml, "TEXT attribute:");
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
    scanFile(filePath, "\nParsing with QXmlStreamReader (newline replacement only):",
             "TEXT attribute (processed):", processAttributeValue);
}

void parseWithQXmlStreamReader(const QString &filePath)
{
    scanFile(filePath, "\nParsing with QXmlStreamReader:", "TEXT attribute:");
}

// The SAX classes are deprecated in Qt 5.15; this reading is about exactly them.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

void parseWithQXmlSimpleReader(const QString &filePath)
{
    class SimpleHandler : public QXmlDefaultHandler
    {
    public:
        bool startElement(const QString &, const QString &, const QString &qName,
                          const QXmlAttributes &attributes) override
        {
            // Refusing the element ends the parse before the reader's recursion gets deep.
            if (++depth > maximumSimpleReaderDepth)
                return false;
            if (qName == QLatin1String("INVALID_ELEMENT")
                || qName == QLatin1String("VALID_ELEMENT")) {
                const QString textAttribute = attributes.value(QStringLiteral("TEXT"));
                qDebug() << qName << "TEXT attribute:" << textAttribute;
            }
            return true;
        }

        bool endElement(const QString &, const QString &, const QString &) override
        {
            --depth;
            return true;
        }

    private:
        int depth = 0;
    };

    QFile file(filePath);
    if (!file.open(readMode)) {
        qDebug() << "Failed to open file with QXmlSimpleReader.";
        return;
    }
    QXmlInputSource source(&file);
    QXmlSimpleReader reader;
    SimpleHandler handler;
    reader.setContentHandler(&handler);
    qDebug() << "\nParsing with QXmlSimpleReader:";
    if (!reader.parse(&source))
        qDebug() << "Error parsing XML with QXmlSimpleReader.";
    file.close();
}

QT_WARNING_POP

void runReadings(const QString &filePath)
{
    {
        QString preprocessedContent = preprocessXML(filePath);
        if (!preprocessedContent.isEmpty())
            parsePreprocessedXML(std::move(preprocessedContent));
    }
    newParseWithQXmlStreamReader(filePath);
    parseWithQXmlStreamReader(filePath);
    parseWithQXmlSimpleReader(filePath);
#ifdef __GLIBC__
    // The readings of a large document leave many MiB free inside the heap, where glibc keeps
    // them; hand them back before the program idles.
    malloc_trim(0);
#endif
}
