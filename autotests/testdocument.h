#ifndef TESTDOCUMENT_H
#define TESTDOCUMENT_H

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

// A document path in a fresh temporary folder, for the readings that take a path: a file with
// the given bytes, nothing at all, or a folder where the file should be.
class TestDocument
{
public:
    enum Kind { File, Missing, Directory };

    explicit TestDocument(const QByteArray &content) : TestDocument(File, content) { }
    explicit TestDocument(Kind kind, const QByteArray &content = QByteArray());

    QString path() const { return m_path; }
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(TestDocument::Kind)

#endif // TESTDOCUMENT_H
