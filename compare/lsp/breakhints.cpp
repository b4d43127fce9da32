#include "lsp/breakhints.h"

#include "lint/rules.h"

namespace XmlLineBreaks {

namespace {

// The rules of characters in a value that conforming readers read as a space.
bool readAsSpace(const QString &code)
{
    for (const RuleInfo &info : ruleTable) {
        if (info.code == code)
            return info.evidence == Evidence::ReadAsSpace && !info.written.empty();
    }
    return false;
}

} // namespace

bool inlayHintsAsked(const QJsonObject &initializeParams)
{
    return initializeParams.value(QStringLiteral("initializationOptions"))
            .toObject()
            .value(QStringLiteral("inlayHints"))
            .toBool();
}

QJsonObject withoutInlayHintsOption(QJsonObject initializeParams)
{
    const QJsonValue options = initializeParams.value(QStringLiteral("initializationOptions"));
    if (options.isObject()) {
        QJsonObject rest = options.toObject();
        rest.remove(QStringLiteral("inlayHints"));
        initializeParams.insert(QStringLiteral("initializationOptions"), rest);
    }
    return initializeParams;
}

QJsonArray breakInlayHints(const QVector<PlacedDiagnostic> &diagnostics, const TextRange &range)
{
    QJsonArray hints;
    for (const PlacedDiagnostic &placed : diagnostics) {
        const TextPosition &at = placed.found.start;
        if (at < range.start || range.end < at || !readAsSpace(placed.code))
            continue;
        hints.append(QJsonObject { { QStringLiteral("position"), positionJson(at) },
                                   { QStringLiteral("label"), QStringLiteral("read as a space") },
                                   { QStringLiteral("tooltip"), placed.message },
                                   { QStringLiteral("paddingLeft"), true } });
    }
    return hints;
}

} // namespace XmlLineBreaks
