#include "safeedits.h"

QByteArray applySafeEdits(const QByteArray &bytes, const QVector<Diagnostic> &diagnostics)
{
    qint64 growth = 0;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        for (const TextEdit &edit : diagnostic.fix.edits)
            growth += edit.replacement.size() - edit.byteLength;
    }
    QByteArray fixed;
    fixed.reserve(int(bytes.size() + qMax<qint64>(growth, 0)));
    qint64 copied = 0;
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.hasSafeFix())
            continue;
        for (const TextEdit &edit : diagnostic.fix.edits) {
            fixed.append(bytes.constData() + copied, int(edit.byteOffset - copied));
            fixed.append(edit.replacement);
            copied = edit.byteOffset + edit.byteLength;
        }
    }
    fixed.append(bytes.constData() + copied, int(bytes.size() - copied));
    return fixed;
}
