#include "lint/simplereadervalues.h"

#include "src/attributereport.h"
#include "src/saxattributes.h"
#include "src/stackbudget.h"
#include "src/xmlreadings.h"

#include <QBuffer>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QXmlAttributes>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <array>

namespace XmlLineBreaks {

namespace {

// From this many characters a value is kept as its digest.
constexpr qsizetype digestFromCharacters = 1 << 20;

// The digest of a long value's UTF-16: HMAC-SHA-1 under a key drawn once for the process. The
// digests only ever compare two readings of one value in one run, which differ only where a
// fix is wrong; without the key, no document can be written to make two such readings
// collide, so SHA-1's weakness against collisions an attacker computes does not reach it.
// It takes 0.34 s for a value of 100 million characters where SHA3-256 took 0.92 s (and
// SHA-256 1.5 s); BLAKE2b, as fast, is Qt 6's alone.
QByteArray digestOf(const QString &value)
{
    static const QByteArray key = [] {
        std::array<quint32, 4> words;
        QRandomGenerator::system()->fillRange(words.data(), int(words.size()));
        return QByteArray(reinterpret_cast<const char *>(words.data()), int(sizeof words));
    }();
    QMessageAuthenticationCode code(QCryptographicHash::Sha1, key);
    // In pieces, whose sizes in bytes fit an int however long the value.
    constexpr qsizetype piece = 1 << 24;
    for (qsizetype at = 0; at < value.size(); at += piece) {
        const qsizetype length = qMin(piece, value.size() - at);
        code.addData(reinterpret_cast<const char *>(value.constData() + at),
                     int(length * qsizetype(sizeof(char16_t))));
    }
    return code.result();
}

} // namespace

ReadAttributeValue ReadAttributeValue::copied(qint64 elementIndex, const QString &attributeName,
                                              const QString &value)
{
    ReadAttributeValue read(elementIndex, attributeName, value);
    if (read.digest.isEmpty())
        read.value = QString(value.constData(), value.size());
    return read;
}

ReadAttributeValue::ReadAttributeValue(qint64 elementIndex, const QString &attributeName,
                                       const QString &value)
    : elementIndex(elementIndex), attributeName(attributeName)
{
    if (value.size() < digestFromCharacters) {
        this->value = value;
        return;
    }
    digest = digestOf(value);
}

// The SAX classes are deprecated in Qt 5.15; the simple reader is what the fix is checked
// against.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

class ValueHandler : public QXmlDefaultHandler
{
public:
    ValueHandler(const std::vector<qint64> &elements, const ReadingSelection &selection,
                 std::vector<ReadAttributeValue> &values)
        : m_next(elements.cbegin()),
          m_end(elements.cend()),
          m_selection(selection.withoutNamespaceDeclarations()),
          m_values(values)
    {
        m_values.reserve(m_values.size() + elements.size());
    }

    bool startElement(const QString &, const QString &, const QString &,
                      const QXmlAttributes &attributes) override
    {
        if (m_stack.remainingBytes() < simpleReaderStackReserve) {
            m_tooDeep = true;
            return false;
        }
        ++m_elementIndex;
        if (m_next == m_end || *m_next != m_elementIndex)
            return true;
        ++m_next;
        ReportedValue reported;
        reportChosenAttributes(
                SaxAttributes(attributes), m_selection, reported,
                [this](const ReportedValue &value) {
                    if (value.hasAttribute)
                        m_values.push_back({ m_elementIndex, value.attributeName, value.value });
                });
        return true;
    }

    bool fatalError(const QXmlParseException &exception) override
    {
        m_error = QStringLiteral("%1 at line %2, column %3")
                          .arg(exception.message())
                          .arg(exception.lineNumber())
                          .arg(exception.columnNumber());
        return false;
    }

    // Not error(): that name is the handler's own, for the parser's recoverable errors.
    QString failureText() const
    {
        return m_tooDeep ? QStringLiteral("nested deeper than the stack allows") : m_error;
    }

private:
    std::vector<qint64>::const_iterator m_next;
    const std::vector<qint64>::const_iterator m_end;
    const ReadingSelection m_selection;
    std::vector<ReadAttributeValue> &m_values;
    qint64 m_elementIndex = -1;
    const StackBudget m_stack; // made on the thread that parses
    bool m_tooDeep = false;
    QString m_error;
};

} // namespace

bool readSimpleReaderValues(const QByteArray &bytes, const std::vector<qint64> &elements,
                            const ReadingSelection &selection,
                            std::vector<ReadAttributeValue> &values, QString *errorString)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    ValueHandler handler(elements, selection, values);
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    if (reader.parse(&source))
        return true;
    *errorString = handler.failureText();
    return false;
}

QT_WARNING_POP

} // namespace XmlLineBreaks
