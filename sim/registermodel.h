#pragma once

// The simulated drive's register file: 256 sixteen-bit words holding the
// parameters a real drive ships with, a version text, an alarm history, and
// monitor values that move with time so that the live pages and charts have
// something to show.

#include <QString>
#include <QtGlobal>

#include <array>

namespace sim {

class RegisterModel {
public:
    static constexpr int kRegisterCount = 0x100;
    // Fourteen ASCII characters, two per register from 0xA8, high byte first.
    static constexpr char kVersionText[] = "QX-SIM V1.00  ";
    static constexpr int kVersionFirstRegister = 0xA8;
    static constexpr int kVersionLength = sizeof(kVersionText) - 1;

    RegisterModel();

    // Addresses wrap at 0x100 so that a 32-bit read of 0xFF cannot leave the file.
    quint16 word(int address) const;
    void setWord(int address, quint16 value);
    // Low word at the lower address, as the drive keeps its pulse counters.
    quint32 long32(int address) const;

    // Sets the monitor registers to what the drive shows `ms` milliseconds
    // after power-on. Depends on nothing but `ms`, so replays are exact.
    void advanceTo(qint64 ms);

    // The version text as a reader of 0xA8..0xAE decodes it.
    QString versionText() const;

private:
    void loadParameters();
    double setMotion(qint64 ms);
    void setCounters(qint64 ms);
    void setSignals(qint64 ms, double rpm);
    void setSigned(int address, int value);
    void setLong(int address, quint32 value);

    std::array<quint16, kRegisterCount> m_words{};
};

} // namespace sim
