#ifndef CONFORMANCESUITE_H
#define CONFORMANCESUITE_H

#include <QString>
#include <QtTest>

// The W3C XML conformance suite, read where it lies: the folder XMLCONF_DIR names in the
// environment, else the one the build was configured with.
namespace ConformanceSuite {

QString folder();
// Why the suite cannot be read; an empty string when it can.
QString missing();
// A "path" column and one row per file of the suite, in order, named by its path inside it.
void addRows();

} // namespace ConformanceSuite

// Ends the calling test function when the suite is missing: a failure in CI (CI set), which must
// not pass by reading nothing, and a skip elsewhere, since a developer's checkout may lack it.
#define REQUIRE_CONFORMANCE_SUITE()                                                                \
    do {                                                                                           \
        const QString missingSuite = ConformanceSuite::missing();                                  \
        if (!missingSuite.isEmpty()) {                                                             \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(qPrintable(missingSuite));                                                   \
            QSKIP(qPrintable(missingSuite));                                                       \
        }                                                                                          \
    } while (false)

#endif // CONFORMANCESUITE_H
