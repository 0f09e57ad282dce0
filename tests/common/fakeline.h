#pragma once

#include "fakeprompter.h"
#include "fakeserialport.h"
#include "linestate.h"
#include "registertables.h"
#include "serialsession.h"

// The drive line as the logic classes see it, on a fake port opened as COM1,
// with both register tables built.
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
};
