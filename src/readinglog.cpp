#include "src/readinglog.h"

#include <QDebug>

// Every line is one qDebug() statement: fixed texts as character literals (written as they
// stand), names, values and the stream reader's error text as QString (written quoted).

void ReadingLog::started(Reading reading)
{
    switch (reading) {
    case Reading::Preprocessed:
        qDebug() << "\nParsing preprocessed XML with QXmlStreamReader:";
        break;
    case Reading::Replacement:
        qDebug() << "\nParsing with QXmlStreamReader (newline replacement only):";
        break;
    case Reading::Plain:
        qDebug() << "\nParsing with QXmlStreamReader:";
        break;
    case Reading::Simple:
        qDebug() << "\nParsing with QXmlSimpleReader:";
        break;
    case Reading::Dom: // not one of the program's readings
        break;
    }
}

void ReadingLog::valueRead(Reading reading, const ReportedValue &value)
{
    if (reading == Reading::Replacement)
        qDebug() << value.elementName << "TEXT attribute (processed):" << value.value;
    else
        qDebug() << value.elementName << "TEXT attribute:" << value.value;
}

void ReadingLog::failed(Reading reading, const ReadingEnd &end)
{
    switch (end.failure) {
    case ReadingFailure::OpenFailed:
        switch (reading) {
        case Reading::Preprocessed:
            qDebug() << "Failed to open file for preprocessing.";
            break;
        case Reading::Replacement:
        case Reading::Plain:
            qDebug() << "Failed to open file with QXmlStreamReader.";
            break;
        case Reading::Simple:
            qDebug() << "Failed to open file with QXmlSimpleReader.";
            break;
        case Reading::Dom:
            break;
        }
        break;
    case ReadingFailure::ReadFailed:
        switch (reading) {
        case Reading::Preprocessed:
            qDebug() << "Failed to read file for preprocessing.";
            break;
        case Reading::Replacement:
        case Reading::Plain:
            qDebug() << "Failed to read file with QXmlStreamReader.";
            break;
        case Reading::Simple:
            qDebug() << "Failed to read file with QXmlSimpleReader.";
            break;
        case Reading::Dom:
            break;
        }
        break;
    case ReadingFailure::OutOfMemory:
        switch (reading) {
        case Reading::Preprocessed:
            qDebug() << "Out of memory for preprocessing.";
            break;
        case Reading::Replacement:
        case Reading::Plain:
            qDebug() << "Out of memory parsing XML with QXmlStreamReader.";
            break;
        case Reading::Simple:
            qDebug() << "Out of memory parsing XML with QXmlSimpleReader.";
            break;
        case Reading::Dom:
            break;
        }
        break;
    case ReadingFailure::ParseError:
        if (reading == Reading::Simple)
            qDebug() << "Error parsing XML with QXmlSimpleReader.";
        else
            qDebug() << "Error parsing XML with QXmlStreamReader:" << end.message;
        break;
    case ReadingFailure::LeftOut: // the program runs every reading
        break;
    }
}
