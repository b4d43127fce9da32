#include "literalreadings.h"

#include "literalrewrite.h"
#include "xmlreadings.h"

#include <QDebug>
#include <QFile>

#include <cstring>
#include <utility>

namespace {

// preprocessXML() as it stands, with the other rewrite: the same open mode, the same
// decoding up to the first NUL byte, the same failure line.
QString literalPreprocessXML(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file for preprocessing.";
        return QString();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const void *nul = std::memchr(bytes.constData(), '\0', size_t(bytes.size()));
    const int length = nul ? int(static_cast<const char *>(nul) - bytes.constData()) : bytes.size();
    return literalRewriteTextValueLineFeeds(QString::fromUtf8(bytes.constData(), length));
}

} // namespace

void runReadingsWithLiteralRewrite(const QString &filePath)
{
    {
        QString preprocessedContent = literalPreprocessXML(filePath);
        if (!preprocessedContent.isEmpty())
            parsePreprocessedXML(std::move(preprocessedContent));
    }
    newParseWithQXmlStreamReader(filePath);
    parseWithQXmlStreamReader(filePath);
    parseWithQXmlSimpleReader(filePath);
}
