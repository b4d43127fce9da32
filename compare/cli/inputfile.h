#ifndef INPUTFILE_H
#define INPUTFILE_H

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace XmlLineBreaks {

// What the command does with a FILE.
enum class InputUse {
    Read, // read, by every reading in turn
    Replace, // replaced by --fix --in-place, which opens it once itself
};

// One FILE argument. To be read: a file that can be opened for reading; or, for standard input
// ("-"), a FIFO or a device, what it gives, read once and kept in a temporary file, so that
// every reading opens a file by its path as the program's readings do. A name whose bytes do
// not come back from its text is refused: it would open another file.
class InputFile
{
public:
    InputFile(const QString &argument, const QByteArray &nativeName, InputUse use);

    bool isReadable() const { return m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; } // why it cannot be read
    QString path() const { return m_path; }
    QByteArray nativePath() const { return QFile::encodeName(m_path); }
    QString displayName() const { return m_displayName; }

private:
    void keepStream(QFile &input);

    QString m_displayName;
    QString m_path;
    QString m_errorString;
    std::unique_ptr<QTemporaryFile> m_stream;
};

} // namespace XmlLineBreaks

#endif // INPUTFILE_H
