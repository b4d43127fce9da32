#ifndef OPENDOCUMENT_H
#define OPENDOCUMENT_H

#include "lsp/attributehover.h"
#include "lsp/breakdiagnostics.h"
#include "lsp/placeddiagnostics.h"
#include "lsp/textdocument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

namespace XmlLineBreaks {

// A request asked before the diagnostics of the document's version were there: a code action,
// pulled diagnostics, inlay hints.
struct WaitingRequest
{
    QJsonValue id;
    QJsonObject params;
    QString method;
};

// A hover being read: its flag stops it once its answer is not wanted.
struct RunningHover
{
    QJsonValue id;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// One document the editor has open, as the server holds it.
struct OpenDocument
{
    quint64 generation = 0; // tells a reopened document from the one closed before
    TextDocument text;
    qint64 version = 0;
    QTimer checkDelay; // restarted by each change; the check runs once typing pauses
    bool checking = false; // a check runs, for this version or an older one
    qint64 diagnosedVersion = -1; // the version the diagnostics below are for
    PlacedDiagnostics diagnostics; // placed in the text of that version
    qint64 firstLoneCr = -1; // of the text diagnosed
    std::vector<WaitingRequest> waitingRequests; // until this version is diagnosed
    std::shared_ptr<HoverCache> hoverCache = std::make_shared<HoverCache>();
    std::vector<RunningHover> runningHovers; // of this version
};

} // namespace XmlLineBreaks

#endif // OPENDOCUMENT_H
