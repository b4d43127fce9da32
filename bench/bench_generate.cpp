/*
 * Turns three command-line arguments into generator options and writes one document, with exit
 * code 2 for bad arguments and 1 for a failed write.
 */
#include "benchdocument.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// bench_generate N SEED OUT: writes the benchmark document with N matching elements.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    BenchDocumentOptions options;
    bool countOk = false;
    bool seedOk = false;
    if (arguments.size() == 4) {
        options.matchingElements = arguments.at(1).toInt(&countOk);
        options.seed = arguments.at(2).toUInt(&seedOk);
    }
    // Both flags stay false when the argument count is wrong, so this one test catches that too. N
    // may be 0.
    if (!countOk || !seedOk || options.matchingElements < 0) {
        std::fprintf(stderr, "usage: bench_generate N SEED OUT\n");
        return 2;
    }
    if (!writeBenchDocument(arguments.at(3), options)) {
        std::fprintf(stderr, "bench_generate: cannot write %s\n", qPrintable(arguments.at(3)));
        return 1;
    }
    return 0;
}
