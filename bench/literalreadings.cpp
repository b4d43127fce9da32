#include "literalreadings.h"

#include "literalrewrite.h"
#include "src/readinglog.h"
#include "src/xmlreadings.h"

#include <QFile>

#include <utility>

namespace {

// Passes on everything but what the first reading yields.
class WithoutFirstReading : public ReadingSink
{
public:
    explicit WithoutFirstReading(ReadingSink &sink) : m_sink(sink) { }

    void started(Reading reading) override
    {
        if (reading != Reading::Preprocessed)
            m_sink.started(reading);
    }
    void valueRead(Reading reading, const ReportedValue &value) override
    {
        if (reading != Reading::Preprocessed)
            m_sink.valueRead(reading, value);
    }
    void failed(Reading reading, const ReadingEnd &end) override
    {
        if (reading != Reading::Preprocessed)
            m_sink.failed(reading, end);
    }

private:
    ReadingSink &m_sink;
};

} // namespace

void runReadingsWithLiteralRewrite(const QString &filePath)
{
    ReadingLog log;
    // The first reading as readPreprocessedXML() does it, with the literal rewrite: the file
    // opened in text mode, its bytes decoded as UTF-8 up to the first NUL byte.
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            log.failed(Reading::Preprocessed,
                       ReadingEnd::failedWith(ReadingFailure::OpenFailed, file.errorString()));
        } else {
            QString text =
                    literalRewriteTextValueLineFeeds(QString::fromUtf8(file.readAll().constData()));
            file.close();
            if (!text.isEmpty())
                parsePreprocessedXML(std::move(text), log);
        }
    }
    // The rest as runReadings() runs it. Its own first reading runs too, out of the log.
    WithoutFirstReading rest(log);
    runReadings(filePath, rest);
}
