#pragma once

#include "fakeprompter.h"
#include "fakeserialport.h"
#include "lineengine.h"
#include "linestate.h"
#include "manualclock.h"
#include "registertables.h"
#include "serialsession.h"

// The drive line as the logic classes see it, on a fake port opened as COM1,
// with both register tables built and the line engine on a clock the test
// moves by hand.
struct FakeLine {
    FakeLine() {
        BuildRegisterTables(tables);
        session.COM1_Click();
    }

    FakeSerialPort port;
    FakePrompter prompter;
    LineState line;
    RegisterTables tables;
    SerialSession session{port, line, prompter, PortMap{}};
    ManualClock clock;
    LineEngine engine{line, session, clock};
};
