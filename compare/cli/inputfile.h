#ifndef INPUTFILE_H
#define INPUTFILE_H

#include <QString>
#include <QTemporaryFile>

#include <memory>

// One FILE argument: a file that can be opened for reading, or standard input ("-") kept in a
// temporary file, so that every reading opens a file by its path as the program's readings do.
class InputFile
{
public:
    explicit InputFile(const QString &argument);

    bool isReadable() const { return m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; } // why it cannot be read
    QString path() const { return m_path; }
    QString displayName() const { return m_displayName; }

private:
    QString m_displayName;
    QString m_path;
    QString m_errorString;
    std::unique_ptr<QTemporaryFile> m_standardInput;
};

#endif // INPUTFILE_H
