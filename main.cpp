#include "xmlreadings.h"

#include <QCoreApplication>
#include <QQmlDebuggingEnabler>

int main(int argc, char *argv[])
{
    QCoreApplication a(argc, argv);
    const QString filePath = QString::fromUtf8(XML_EXAMPLE_PATH);
    runReadings(filePath);
    // Nothing ever ends the event loop: the program idles until it is stopped from outside.
    return a.exec();
}
