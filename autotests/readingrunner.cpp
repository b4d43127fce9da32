// The program's run on a document given by path: its four readings, then idle in the event
// loop like the program, for tests of documents that cannot stand where the program's own is.
//
//     readingrunner PATH

#include "src/xmlreadings.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: readingrunner PATH\n");
        return 2;
    }
    runReadings(arguments.at(1));
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return application.exec();
}
