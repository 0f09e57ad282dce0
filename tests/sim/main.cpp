#include "simtests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The pseudo-terminal tests need an event loop; the others do not mind one.
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto run :
         {runRegisterModelTests, runFrameResponderTests, runFaultPlanTests, runPtyEndpointTests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
