/*
 * Puts document.xml into the temporary folder as a file or a folder, or leaves it out; m_valid
 * stays false when the folder, the writing or mkdir fails.
 */
#include "testdocument.h"

#include <QDir>
#include <QFile>

TestDocument::TestDocument(Kind kind, const QByteArray &content)
    : m_path(m_dir.filePath(QStringLiteral("document.xml")))
{
    if (!m_dir.isValid())
        return;
    switch (kind) {
    case File: {
        QFile file(m_path);
        m_valid = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        break;
    }
    case Missing:
        m_valid = true;
        break;
    case Directory:
        m_valid = QDir(m_dir.path()).mkdir(QStringLiteral("document.xml"));
        break;
    }
}
