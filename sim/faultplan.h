#pragma once

// Line trouble on demand: decides, reply by reply, whether the simulated
// drive answers cleanly or misbehaves the way a real cable and drive do, so
// the tool's retry and link-loss handling can be watched at work. Every
// decision comes from a seeded generator or a fixed script, so a run that
// shows a problem can be repeated exactly.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <random>

namespace sim {

enum class Fault {
    None,      // the reply goes out as it is
    Drop,      // no reply at all
    Garble,    // one character of the reply replaced by another printable one
    Split,     // the reply in two parts with a pause between them
    Late,      // the whole reply after a delay
    Silent,    // no reply, and the drive ignores everything for a while (unplugged)
    HexGarble, // one digit of the value replaced by another hexadecimal digit
    Duplicate, // the reply sent twice, back to back
    Stray,     // one stray printable character before or after the reply
};

struct FaultRates {
    double drop = 0;
    double garble = 0;
    double split = 0;
    double late = 0;
    double silent = 0;
    double hexgarble = 0;
    double duplicate = 0;
    double stray = 0;
    int silentMs = 2000;
};

// One stretch of a reply and how long to wait before sending it.
struct ReplyPiece {
    QByteArray bytes;
    int pauseMs = 0;
};

// What becomes of one reply.
struct Delivery {
    Fault fault = Fault::None;
    QList<ReplyPiece> pieces; // empty when nothing is sent
    int silentMs = 0;         // how long to ignore the line from now on
};

class FaultPlan {
public:
    static constexpr int kSplitPauseMs = 30;
    static constexpr int kLateMs = 80;
    static constexpr int kDefaultSilentMs = 2000;

    // A clean line.
    FaultPlan();
    // Faults drawn at random with the given probability per reply.
    FaultPlan(const FaultRates& rates, quint32 seed);
    // The listed faults for the next replies in turn, then a clean line.
    explicit FaultPlan(const QList<Fault>& script, int silentMs = kDefaultSilentMs);

    // Reads "drop=0.05,garble=0.02,split=0.1,late=0.05,silent=0.001,silentms=2000"
    // (and hexgarble, duplicate, stray);
    // any subset, in any order. On bad text returns nothing and says why.
    static std::optional<FaultRates> parseRates(const QString& text, QString* error);

    // The fault for the next reply.
    Fault next();
    // Decides the next reply's fault and applies it.
    Delivery apply(const QByteArray& reply);

private:
    Fault draw();
    Delivery shape(Fault fault, const QByteArray& reply);
    int pick(int lowest, int highest);
    QByteArray garble(const QByteArray& reply);
    QByteArray garbleHexDigit(const QByteArray& reply);
    QByteArray addStray(const QByteArray& reply);

    FaultRates m_rates;
    QList<Fault> m_script;
    bool m_scripted = false;
    std::mt19937 m_random;
};

} // namespace sim
