#include "cli/argumentbytes.h"

#include <QFile>

namespace XmlLineBreaks {

ArgumentBytes::ArgumentBytes(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (!isFaithfulFileName(bytes))
            m_unfaithful.insert(QFile::decodeName(bytes), bytes);
    }
}

QByteArray ArgumentBytes::nativeName(const QString &argument) const
{
    const auto found = m_unfaithful.constFind(argument);
    return found != m_unfaithful.constEnd() ? found.value() : QFile::encodeName(argument);
}

bool isFaithfulFileName(const QByteArray &nativeName)
{
    return QFile::encodeName(QFile::decodeName(nativeName)) == nativeName;
}

QString escapedFileName(const QByteArray &nativeName)
{
    QString text;
    for (const char byte : nativeName) {
        const uchar unit = uchar(byte);
        if (unit >= 0x20 && unit < 0x7f && unit != '\\')
            text += QLatin1Char(byte);
        else
            text += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace XmlLineBreaks
