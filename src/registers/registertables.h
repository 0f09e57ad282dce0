#pragma once

#include <QString>

#include <array>
#include <cassert>

// One drive register as the tables know it.
struct RegisterRecord {
    QString AddressText; // always 5 characters: "0030 " or "0002H"
    QString ReadFrame;
    QString WriteFrame;  // filled by whoever writes the register
    QString WritePrefix; // "W5" + address, empty for registers never written
    QString RegisterName;
    QString ValueText;
};

// A fixed-size table indexed First..Last, as the rest of the program numbers it.
template <int First, int Last>
class IndexedTable {
public:
    static constexpr int first = First;
    static constexpr int last = Last;

    RegisterRecord& operator[](int index) {
        assert(index >= First && index <= Last);
        return m_entries[static_cast<std::size_t>(index - First)];
    }
    const RegisterRecord& operator[](int index) const {
        assert(index >= First && index <= Last);
        return m_entries[static_cast<std::size_t>(index - First)];
    }

private:
    std::array<RegisterRecord, Last - First + 1> m_entries;
};

// The 128 parameter registers 0x30..0xAF; entry i is address 0x2F + i.
using RegisterTableT = IndexedTable<1, 128>;
// The monitor, alarm, signal and page-edited registers, in the order the pages use them.
using MonitorTableT = IndexedTable<0, 64>;

struct RegisterTables {
    RegisterTableT RegisterTable;
    MonitorTableT MonitorTable;
};

// Fills both tables with their fixed data, RegisterTable first.
void BuildRegisterTables(RegisterTables& tables);

// Index into RegisterTable of a parameter address 0x30..0xAF.
constexpr int RegisterIndexOf(int address) {
    return address - 0x2F;
}

// MonitorTable entries used by number elsewhere.
namespace MonitorEntry {
constexpr int ControlMode = 28;
constexpr int BrakeSwitch = 39;
constexpr int CurrentAlarm = 62;
constexpr int Inputs = 63;
constexpr int Outputs = 64;
} // namespace MonitorEntry
