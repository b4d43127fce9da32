/*
 * Keeps the output formats in one constant table, each row tying a name and description to the
 * function that makes its writer; the lookup by name walks the same table, so a new row is found
 * without further code.
 */
#include "lint/checkformats.h"

#include "lint/diagnosticformats.h"

namespace XmlLineBreaks {

const QVector<CheckFormat> &checkFormats()
{
    // Built at the first call and never changed after, so row pointers taken from it stay valid
    // until the program's static objects are destroyed.
    static const QVector<CheckFormat> formats {
        { QLatin1String("text"),
          QLatin1String("each finding as clang shows it: FILE:LINE:COLUMN: warning: MESSAGE "
                        "[CODE], then its line with a caret under the place; errors and the "
                        "totals on standard error"),
          makeTextDiagnosticWriter, true },
        { QLatin1String("concise"),
          QLatin1String("a line per finding, FILE:LINE:COLUMN: warning: MESSAGE [CODE]; errors "
                        "and the totals on standard error"),
          makeConciseDiagnosticWriter, true },
        { QLatin1String("json"),
          QLatin1String("one JSON document, a diagnostic per line, the files not checked at the "
                        "end"),
          makeJsonDiagnosticWriter, false },
        { QLatin1String("sarif"),
          QLatin1String("one SARIF 2.1.0 log, a result per diagnostic, with the fixes"),
          makeSarifDiagnosticWriter, false },
        { QLatin1String("github"),
          QLatin1String("GitHub Actions workflow commands, an annotation per diagnostic"),
          makeGithubDiagnosticWriter, false },
    };
    return formats;
}

const CheckFormat *findCheckFormat(const QString &name)
{
    // The match is exact, case included: "json" gives the third row, "JSON" passes all five and
    // ends in null.
    for (const CheckFormat &format : checkFormats()) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

} // namespace XmlLineBreaks
