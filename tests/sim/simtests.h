#pragma once

// The simulated drive's test groups, one Qt Test class each, run by one
// executable so that a single target builds and runs them all.

#include "faultplan.h"

#include <QMetaType>

Q_DECLARE_METATYPE(sim::Fault)

int runRegisterModelTests(int argc, char** argv);
int runFrameResponderTests(int argc, char** argv);
int runFaultPlanTests(int argc, char** argv);
int runPtyEndpointTests(int argc, char** argv);
