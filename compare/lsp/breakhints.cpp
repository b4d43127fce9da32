/*
 * Turns a document's findings into the inlay hints of the protocol. The rule table decides which
 * findings earn one, by code, and the asked range then narrows them by position. Two helpers deal
 * with the client's switch for the hints: one reads it from the initialize params, the other takes
 * it out before the params go on as configuration.
 */
#include "lsp/breakhints.h"

#include "lint/rules.h"

namespace XmlLineBreaks {

namespace {

// The rules of characters in a value that conforming readers read as a space.
bool readAsSpace(const QString &code)
{
    // A code that the table does not hold gives no hint.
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
    // Options of another type, or none, are passed on as they came.
    if (options.isObject()) {
        QJsonObject rest = options.toObject();
        rest.remove(QStringLiteral("inlayHints"));
        initializeParams.insert(QStringLiteral("initializationOptions"), rest);
    }
    return initializeParams;
}

QJsonArray breakInlayHints(const PlacedDiagnostics &diagnostics, const TextDocument &document,
                           PositionEncoding encoding, const TextRange &range)
{
    QJsonArray hints;
    for (int i = 0; i < diagnostics.size(); ++i) {
        // The code is enough to rule a finding out, so only those that remain are placed in the
        // document.
        if (!readAsSpace(diagnostics.code(i)))
            continue;
        const PlacedDiagnostic placed = diagnostics.at(i, document, encoding);
        const TextPosition &at = placed.found.start;
        // Both ends count: a break exactly at range.end still gets its hint.
        if (at < range.start || range.end < at)
            continue;
        hints.append(QJsonObject { { QStringLiteral("position"), positionJson(at) },
                                   { QStringLiteral("label"), QStringLiteral("read as a space") },
                                   { QStringLiteral("tooltip"), placed.message },
                                   { QStringLiteral("paddingLeft"), true } });
    }
    return hints;
}

} // namespace XmlLineBreaks
