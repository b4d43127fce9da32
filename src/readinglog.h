#ifndef READINGLOG_H
#define READINGLOG_H

#include "src/readingsink.h"

// The program's log: each reading's header, report lines and failure line, written through
// qDebug() as the program writes them.
class ReadingLog : public ReadingSink
{
public:
    void started(Reading reading) override;
    void valueRead(Reading reading, const ReportedValue &value) override;
    void failed(Reading reading, const ReadingEnd &end) override;
};

#endif // READINGLOG_H
