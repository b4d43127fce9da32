#include "lint/diagnostic.h"

namespace XmlLineBreaks {

QString replacementText(Rule rule)
{
    return ruleInfo(rule).replacement;
}

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        return QStringLiteral("note");
    }
    return QString();
}

bool diagnosticEnd(const Diagnostic &diagnostic, qint64 &endLine, qint64 &endColumn)
{
    if (diagnostic.lineNumber <= 0 || diagnostic.columnNumber <= 0)
        return false;
    switch (ruleInfo(diagnostic.rule).extent) {
    case Extent::ToNextLine:
        endLine = diagnostic.lineNumber + 1;
        endColumn = 1;
        return true;
    case Extent::OneCharacter:
        endLine = diagnostic.lineNumber;
        endColumn = diagnostic.columnNumber + 1;
        return true;
    case Extent::None:
        break;
    }
    return false;
}

namespace {

// A reference as an entity's literal writes it so that its replacement text holds it: its '&'
// as a reference of its own.
QString escapedReference(const QString &reference)
{
    return QStringLiteral("&#38;") + reference.mid(1);
}

} // namespace

QString Diagnostic::message() const
{
    const RuleInfo &info = ruleInfo(rule);
    switch (info.messageForm) {
    case MessageForm::Literal:
        return QStringLiteral("literal %1 in attribute %2 of element %3: %4; %5")
                .arg(info.what, attributeName, elementName, info.effect, info.advice);
    case MessageForm::FromEntity: {
        const RuleInfo &inner = ruleInfo(entityBreak);
        const QString declared = entityDeclarationLine > 0
                ? QStringLiteral("declared at line %1").arg(entityDeclarationLine)
                : QStringLiteral("declared outside the document's own text");
        // Where the element is the entity's, the value is written there: an escaped reference
        // in the literal (&#38;#10;) is a character reference in the replacement text's tag,
        // which keeps the break.
        if (entityElement)
            return QStringLiteral("literal %1 in attribute %2 of element %3 from entity %4 (%5): "
                                  "%6; write %7 in the entity's text to keep it")
                    .arg(inner.what, attributeName, elementName, entityName, declared, inner.effect,
                         escapedReference(inner.replacement));
        // A character reference in the entity's literal is expanded when it is declared, so
        // only an escaped one (&#38;#10;) would reach the value as a reference: Qt's stream
        // reader rejects that, so the advice is to write the reference in the value instead.
        return QStringLiteral("literal %1 from entity %2 (%3) in attribute %4 of element %5: %6; "
                              "write %7 in the value in place of the reference to keep it")
                .arg(inner.what, entityName, declared, attributeName, elementName, inner.effect,
                     inner.replacement);
    }
    case MessageForm::ReaderDetail:
        break;
    }
    return detail;
}

} // namespace XmlLineBreaks
