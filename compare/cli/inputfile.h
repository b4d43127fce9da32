#ifndef INPUTFILE_H
#define INPUTFILE_H

#include "core/removalonsignal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace XmlLineBreaks {

// What the command does with a FILE.
enum class InputUse {
    Read, // read, by every reading in turn
    Replace, // replaced by --fix --in-place, which opens it once itself
};

// One FILE argument. To be read: a file that can be opened for reading; or, for standard input
// ("-"), a FIFO or a device, what it gives, read once and kept in a temporary file, so that
// every reading opens a file by its path as the program's readings do. The temporary file has
// no name (O_TMPFILE), and is opened by the path of its descriptor in /proc, which this
// process and its children can open: nothing is left of it, however the command ends. Where
// the system has no unnamed files, it is named, and removed also on SIGINT, SIGTERM and SIGHUP.
// A name whose bytes do not come back from its text is refused: it would open another file.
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
    bool openUnnamed();

    QString m_displayName;
    QString m_path;
    QString m_errorString;
    RemovalOnSignal m_removal; // the named temporary file's, released once it is removed
    std::unique_ptr<QFile> m_stream;
};

} // namespace XmlLineBreaks

#endif // INPUTFILE_H
