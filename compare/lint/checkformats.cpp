#include "lint/checkformats.h"

#include "lint/diagnosticformats.h"

namespace XmlLineBreaks {

const QVector<CheckFormat> &checkFormats()
{
    static const QVector<CheckFormat> formats {
        { QLatin1String("text"),
          QLatin1String("a line per finding, FILE:LINE:COLUMN: warning: MESSAGE, as compilers "
                        "write; errors on standard error"),
          makeTextDiagnosticWriter },
        { QLatin1String("json"),
          QLatin1String("one JSON document, a diagnostic per line, the files not checked at the "
                        "end"),
          makeJsonDiagnosticWriter },
        { QLatin1String("sarif"),
          QLatin1String("one SARIF 2.1.0 log, a result per diagnostic, with the fixes"),
          makeSarifDiagnosticWriter },
        { QLatin1String("github"),
          QLatin1String("GitHub Actions workflow commands, an annotation per diagnostic"),
          makeGithubDiagnosticWriter },
    };
    return formats;
}

const CheckFormat *findCheckFormat(const QString &name)
{
    for (const CheckFormat &format : checkFormats()) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

} // namespace XmlLineBreaks
