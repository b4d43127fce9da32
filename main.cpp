#include "src/xmlreadings.h"

#include <QCoreApplication>
#include <QQmlDebuggingEnabler>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
    QCoreApplication a(argc, argv);
    const QString filePath = QString::fromUtf8(XML_EXAMPLE_PATH);
    runReadings(filePath);
#ifdef __GLIBC__
    // The readings of a large document leave many MiB free inside the heap, where glibc keeps
    // them; hand them back before the program idles.
    malloc_trim(0);
#endif
    // Nothing ever ends the event loop: the program idles until it is stopped from outside.
    return a.exec();
}
