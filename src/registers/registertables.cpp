/*
 * Fills the two register tables from fixed data: each RegisterTable entry comes from its address
 * alone, each MonitorTable entry from one kMonitorRows row. Both builders reset the record first,
 * so a rebuild clears any WriteFrame or ValueText left in it. Each then sets the address text, the
 * read frame, the "W5" write prefix where the entry may be written, and the name. Parameter
 * entries end the address text with a space and monitor entries with "H", so the first four
 * characters are always the hexadecimal address.
 */
#include "registertables.h"

#include "frames.h"

namespace {

// Names of the parameter registers 0x30..0xAF in address order; the empty
// ones are registers the drive documents without a mnemonic.
const char* const kParameterNames[128] = {
    "CTRL_MODE", "D'A_MODE", "DIR_CCW", "NEW_AB", "SPD_COIN", "D_BRAKE", "FLG_END_CUT",
    "TLIM_P", "TLIM_N", "RG_EST_LYL", "JOG_FLG", "ZERO_BRAKE", "SMOOTH_TIME_TRQ", "G_TRQ",
    "TRQ_OFFSET", "BRK_TIME",                                            // 0x30..0x3F
    "ID", "FLG_ZERO_ON", "ACCEL_MODE", "SMOOTH_TIME", "ACCEL_TIME", "EST_LEVEL", "G_P_SPD",
    "G_I_SPD", "SPD_ZERO", "G_SPD", "SPD_OFFSET", "PULSE_TYPE", "NEW_P_NGEAR_L",
    "NEW_P_NGEAR_H", "DSC2_P_GEAR_L", "DSC2_P_GEAR_H",                   // 0x40..0x4F
    "POS_COIN_L", "POS_COIN_H", "LIM_POS_E_P_L", "LIM_POS_E_P_H", "LIM_POS_E_N_L",
    "LIM_POS_E_N_H", "G_P_POS", "FF_RATION", "P_SMOOTH_TIME", "SPD_IN1", "SPD_IN2",
    "SPD_IN3", "SPD_COM1", "SPD_COM2", "SPD_COM3", "RS485_DLY_TIME",     // 0x50..0x5F
    "G_P_CUR", "G_CUR", "G_EMF", "POLE", "ENC_TYPE", "LEAD_ANGLE", "U_SPEED", "MAX_CUR",
    "V_USE", "U_CUR", "DA0_OFFSET", "DA1_OFFSET", "AD0_OFFSET", "AD1_OFFSET",
    "VCOM_P_OFFSET2", "VCOM_N_OFFSET2",                                  // 0x60..0x6F
    "VCOM_P_OFFSET3", "VCOM_N_OFFSET3", "ENC_ON_TIME", "OVER_SPEED", "DB_V ", "AUTO_OFFSET",
    "", "", "", "", "", "", "", "", "", "CPU_VAR",                       // 0x70..0x7F
    "ALMT_01", "ALMT_23", "ALMT_45", "ALMT_67", "ALMT_89", "", "", "", "", "", "", "", "",
    "", "", "",                                                          // 0x80..0x8F
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",      // 0x90..0x9F
    "", "", "", "", "", "", "", "", "PRM_VAR_01", "PRM_VAR_23", "PRM_VAR_45", "PRM_VAR_67",
    "PRM_VAR_89", "PRM_VAR_AB", "PRM_VAR_CD", "PRM_VAR_EF",              // 0xA0..0xAF
};

// One source row per MonitorTable entry, indexed by entry number. Only entries 12 and 14 set
// longRead; their high halves, 13 and 15, keep ordinary one-word read frames.
struct MonitorRow {
    int address;
    bool longRead; // read as a 32-bit pair with one "L5" frame
    const char* name;
};

// In the order the pages and the status polling number them; entries 16..61
// are the parameters the edit pages may write.
const MonitorRow kMonitorRows[65] = {
    {0x02, false, "SPD_FB"},        {0x03, false, "I_CMD"},
    {0x15, false, "RMS_RATION"},    {0x16, false, "RMS_RATION"},
    {0x17, false, "RMS_RATION"},    {0x05, false, "SPD_CMD"},
    {0x0A, false, "SPD_REF"},       {0x0B, false, "RQ_REF"},
    {0x0C, false, "E_SLMT_P"},      {0x0D, false, "E_SLMT_N"},
    {0x0E, false, "E_TLIM_P"},      {0x0F, false, "E_TLIM_N"},
    {0x06, true, "POS_ERR_L"},      {0x07, false, "POS_ERR_H"},
    {0x08, true, "POS_CMD_L"},      {0x09, false, "POS_CMD_H"},
    {0x5C, false, "SPD_COM_1"},     {0x5D, false, "SPD_COM_2"}, // 16
    {0x5E, false, "SPD_COM_3"},     {0x41, false, "FLG_ZERO_ON"},
    {0x42, false, "ACCEL_MODE"},    {0x43, false, "SMOOTH_TIME"},
    {0x44, false, ""},              {0x46, false, "G_P_SPD"},
    {0x47, false, "G_I_SPD"},       {0x48, false, "SPD_ZERO"},
    {0x49, false, "G_SPD"},         {0x4A, false, "SPD_OFFSET"},
    {0x30, false, "CTLR_MODE"},     {0x3F, false, "BRK_TIME"}, // 28
    {0x32, false, "DIR_CCW"},       {0x33, false, "NEW_NAB"},
    {0x31, false, "D_A_MODE"},      {0x34, false, "SPD_COIN"},
    {0x35, false, "D_brake"},       {0x36, false, "FLG_END_CUT"},
    {0x37, false, "TLIM_P"},        {0x38, false, "TLIM_N"},
    {0x39, false, "RG_EST_LYL"},    {0x3B, false, ""}, // 39
    {0x40, false, "ID"},            {0x45, false, "EST_LEVEL"},
    {0x3C, false, "SMOOTH_TIME_TRQ"}, {0x3D, false, "G_TRQ"},
    {0x3E, false, "TRQ_OFFSET"},    {0x59, false, "SPD_IN_1"},
    {0x5A, false, "SPD_IN_2"},      {0x5B, false, "SPD_IN_3"},
    {0x4B, false, "PULSE_TYPE"},    {0x4C, false, "DSC2_P_GEAR_L"},
    {0x4D, false, "DSC2_P_GEAR_H"}, {0x4E, false, "NEW_P_GEAR_L"},
    {0x4F, false, "NEW_P_GEAR_H"},  {0x50, false, "POS_COIN_L"},
    {0x51, false, "POS_COIN_H"},    {0x52, false, "LIM_POS_E_P_L"},
    {0x53, false, "LIM_POS_E_P_H"}, {0x54, false, "LIM_POS_E_N_L"},
    {0x55, false, "LIM_POS_E_N_H"}, {0x56, false, "G_P_POS"},
    {0x57, false, "FF_RATION"},     {0x58, false, "P_SMOOTH_TIME"}, // 61
    {0x10, false, "now_ALARM"},     {0x11, false, "DIN"},
    {0x12, false, "DOUT"},
};

// Both bounds are inclusive: entries 16..61, 46 in all, get a write prefix, and every other entry
// gets an empty one.
constexpr int kFirstWritableMonitorEntry = 16;
constexpr int kLastWritableMonitorEntry = 61;

// Uppercase hexadecimal brought to `width` digits by PadLeftZeros, e.g. 0x5C with width 4 gives
// "005C".
QString hex(int value, int width) {
    return PadLeftZeros(QString::number(value, 16).toUpper(), width);
}

void buildRegisterTable(RegisterTableT& table) {
    for (int i = RegisterTableT::first; i <= RegisterTableT::last; ++i) {
        // Entry 1 is 0x30 and entry 128 is 0xAF, so the name is read at i - 1; i = 1 gives "0030
        // ", prefix "W530" and CTRL_MODE.
        const int address = 0x2F + i;
        RegisterRecord& r = table[i];
        r = RegisterRecord{};
        r.AddressText = hex(address, 4) + QLatin1Char(' ');
        r.ReadFrame = ReadFrameFor(address);
        // Every address from 0x30 to 0xAF has two hex digits, so this prefix is always four
        // characters long.
        r.WritePrefix = QStringLiteral("W5") + hex(address, 2);
        r.RegisterName = QString::fromLatin1(kParameterNames[i - 1]);
    }
}

void buildMonitorTable(MonitorTableT& table) {
    for (int i = MonitorTableT::first; i <= MonitorTableT::last; ++i) {
        // Row i feeds entry i directly; the 65 rows match entries 0..64 one to one.
        const MonitorRow& row = kMonitorRows[i];
        const bool writable = i >= kFirstWritableMonitorEntry && i <= kLastWritableMonitorEntry;
        RegisterRecord& r = table[i];
        r = RegisterRecord{};
        r.AddressText = hex(row.address, 4) + QLatin1Char('H');
        // Entry 12 (0x06) gets LongReadFrameFor, while entry 13 (0x07) still gets a frame from
        // ReadFrameFor.
        r.ReadFrame = row.longRead ? LongReadFrameFor(row.address) : ReadFrameFor(row.address);
        // Entry 0 (0x02) becomes "0002H" with no prefix; entry 16 (0x5C) becomes "005CH" with
        // "W55C".
        r.WritePrefix = writable ? QStringLiteral("W5") + hex(row.address, 2) : QString();
        r.RegisterName = QString::fromLatin1(row.name);
    }
}

} // namespace

// Each builder overwrites every entry of its table, so both tables are complete afterwards,
// whatever they held before.
void BuildRegisterTables(RegisterTables& tables) {
    buildRegisterTable(tables.RegisterTable);
    buildMonitorTable(tables.MonitorTable);
}
