#ifndef ARGUMENTBYTES_H
#define ARGUMENTBYTES_H

#include <QByteArray>
#include <QHash>
#include <QString>

namespace XmlLineBreaks {

// The bytes of the command-line arguments whose text, decoded in the locale's encoding as Qt
// decodes them, does not give those bytes back: a file name with bytes that are not UTF-8
// comes out of Qt with U+FFFD in their place, and would name another file.
class ArgumentBytes
{
public:
    ArgumentBytes(int argc, const char *const *argv);

    // The bytes the argument was given as: those of its text where that is faithful, else the
    // original bytes of an argument that decodes to it.
    QByteArray nativeName(const QString &argument) const;

private:
    QHash<QString, QByteArray> m_unfaithful; // by decoded text
};

// Whether a file name's bytes come back from its decoded text.
bool isFaithfulFileName(const QByteArray &nativeName);

// The name with every byte that is not printable ASCII as \xNN: for a name that cannot be shown
// as text.
QString escapedFileName(const QByteArray &nativeName);

} // namespace XmlLineBreaks

#endif // ARGUMENTBYTES_H
