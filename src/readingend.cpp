#include "src/readingend.h"

#include <array>

namespace {

struct FailureName
{
    ReadingFailure failure;
    const char *kind; // in JSON
    const char *text; // in the table and JSON's "text"
};

constexpr std::array<FailureName, 5> failureNames { {
        { ReadingFailure::OpenFailed, "open", "cannot open the file" },
        { ReadingFailure::ReadFailed, "read", "cannot read the file" },
        { ReadingFailure::OutOfMemory, "memory", "out of memory" },
        { ReadingFailure::ParseError, "parse", "error" },
        { ReadingFailure::LeftOut, "left out", "not run" },
} };

constexpr bool namesInOrder()
{
    for (size_t i = 0; i < failureNames.size(); ++i) {
        if (size_t(failureNames[i].failure) != i)
            return false;
    }
    return true;
}
static_assert(namesInOrder(), "one name per failure, in the order of ReadingFailure");

const FailureName &nameOf(ReadingFailure failure)
{
    return failureNames[size_t(failure)];
}

} // namespace

QString failureKind(ReadingFailure failure)
{
    return QString::fromLatin1(nameOf(failure).kind);
}

QString failureText(const ReadingEnd &end)
{
    if (!end.failed)
        return QString();
    if (end.failure == ReadingFailure::LeftOut && !end.message.isEmpty())
        return end.message;
    QString text = QString::fromLatin1(nameOf(end.failure).text);
    if (end.lineNumber > 0)
        text += QStringLiteral(" at %1:%2").arg(end.lineNumber).arg(end.columnNumber);
    if (!end.message.isEmpty())
        text += QStringLiteral(": ") + end.message;
    return text;
}
