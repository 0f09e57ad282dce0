#include "faultplan.h"

#include <QStringList>

#include <utility>

namespace sim {

namespace {

struct RateKey {
    const char* name;
    double FaultRates::*field;
};

constexpr RateKey kRateKeys[] = {
    {"drop", &FaultRates::drop},           {"garble", &FaultRates::garble},
    {"split", &FaultRates::split},         {"late", &FaultRates::late},
    {"silent", &FaultRates::silent},       {"hexgarble", &FaultRates::hexgarble},
    {"duplicate", &FaultRates::duplicate}, {"stray", &FaultRates::stray},
};
constexpr char kSilentMsKey[] = "silentms";
constexpr int kMaxSilentMs = 3600 * 1000;

// Garbled characters stay printable so they look like line noise a terminal
// would show, not like a break in the data.
constexpr int kFirstPrintable = 0x21;
constexpr int kPrintableCount = 0x7E - kFirstPrintable + 1;

constexpr quint32 kScriptSeed = 1;

std::optional<FaultRates> fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

const RateKey* rateKey(const QString& name) {
    for (const RateKey& key : kRateKeys) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

QString knownKeys() {
    QStringList names;
    for (const RateKey& key : kRateKeys)
        names << QLatin1String(key.name);
    names << QLatin1String(kSilentMsKey);
    return names.join(QStringLiteral(", "));
}

// Reads one "name=value" item into `rates`; returns the complaint, if any.
QString parseItem(const QString& item, FaultRates* rates) {
    if (item.isEmpty())
        return QStringLiteral("an empty item (a comma too many?)");
    const QStringList parts = item.split(QLatin1Char('='));
    if (parts.size() != 2)
        return QStringLiteral("'%1' is not of the form name=value").arg(item);
    const QString name = parts[0].trimmed();
    const QString value = parts[1].trimmed();
    bool ok = false;
    if (name == QLatin1String(kSilentMsKey)) {
        const int ms = value.toInt(&ok);
        if (!ok || ms < 1 || ms > kMaxSilentMs)
            return QStringLiteral("%1 must be a whole number of milliseconds from 1 to %2")
                .arg(name)
                .arg(kMaxSilentMs);
        rates->silentMs = ms;
        return {};
    }
    const RateKey* key = rateKey(name);
    if (!key)
        return QStringLiteral("unknown fault '%1' (known: %2)").arg(name, knownKeys());
    const double rate = value.toDouble(&ok);
    if (!ok || !(rate >= 0 && rate <= 1))
        return QStringLiteral("%1 must be a probability from 0 to 1, not '%2'").arg(name, value);
    rates->*key->field = rate;
    return {};
}

} // namespace

FaultPlan::FaultPlan() : m_random(kScriptSeed) {}

FaultPlan::FaultPlan(const FaultRates& rates, quint32 seed) : m_rates(rates), m_random(seed) {}

FaultPlan::FaultPlan(const QList<Fault>& script, int silentMs)
    : m_script(script), m_scripted(true), m_random(kScriptSeed) {
    m_rates.silentMs = silentMs;
}

std::optional<FaultRates> FaultPlan::parseRates(const QString& text, QString* error) {
    FaultRates rates;
    if (text.trimmed().isEmpty())
        return rates;
    QStringList seen;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        if (seen.contains(name))
            return fail(error, QStringLiteral("%1 is given twice").arg(name));
        seen << name;
        const QString complaint = parseItem(item.trimmed(), &rates);
        if (!complaint.isEmpty())
            return fail(error, complaint);
    }
    // Each reply suffers at most one fault, so the chances share one draw.
    const double total = rates.drop + rates.garble + rates.split + rates.late + rates.silent +
                         rates.hexgarble + rates.duplicate + rates.stray;
    if (total > 1)
        return fail(error, QStringLiteral("the fault rates add up to %1, more than 1").arg(total));
    return rates;
}

Fault FaultPlan::next() {
    if (m_scripted)
        return m_script.isEmpty() ? Fault::None : m_script.takeFirst();
    return draw();
}

Delivery FaultPlan::apply(const QByteArray& reply) {
    return shape(next(), reply);
}

// One draw per reply, laid along the rates in a fixed order; the mapping from
// the generator's output is our own so that a seed means the same run with
// every standard library.
Fault FaultPlan::draw() {
    double u = double(m_random()) / 4294967296.0;
    const std::pair<double, Fault> ladder[] = {
        {m_rates.drop, Fault::Drop},
        {m_rates.garble, Fault::Garble},
        {m_rates.split, Fault::Split},
        {m_rates.late, Fault::Late},
        {m_rates.silent, Fault::Silent},
        // Added after the others so that an older fault text draws as it always did.
        {m_rates.hexgarble, Fault::HexGarble},
        {m_rates.duplicate, Fault::Duplicate},
        {m_rates.stray, Fault::Stray},
    };
    for (const auto& [rate, fault] : ladder) {
        if (u < rate)
            return fault;
        u -= rate;
    }
    return Fault::None;
}

Delivery FaultPlan::shape(Fault fault, const QByteArray& reply) {
    Delivery d;
    d.fault = fault;
    switch (fault) {
    case Fault::None:
        d.pieces = {{reply, 0}};
        break;
    case Fault::Drop:
        break;
    case Fault::Garble:
        d.pieces = {{garble(reply), 0}};
        break;
    case Fault::HexGarble:
        d.pieces = {{garbleHexDigit(reply), 0}};
        break;
    case Fault::Duplicate:
        d.pieces = {{reply + reply, 0}};
        break;
    case Fault::Stray:
        d.pieces = {{addStray(reply), 0}};
        break;
    case Fault::Split: {
        if (reply.size() < 2) {
            d.pieces = {{reply, 0}};
            break;
        }
        const int at = pick(1, int(reply.size()) - 1);
        d.pieces = {{reply.left(at), 0}, {reply.mid(at), kSplitPauseMs}};
        break;
    }
    case Fault::Late:
        d.pieces = {{reply, kLateMs}};
        break;
    case Fault::Silent:
        d.silentMs = m_rates.silentMs;
        break;
    }
    return d;
}

QByteArray FaultPlan::garble(const QByteArray& reply) {
    QByteArray garbled = reply;
    if (garbled.isEmpty())
        return garbled;
    const int at = pick(0, int(garbled.size()) - 1);
    const int from = (quint8(garbled[at]) - kFirstPrintable + kPrintableCount) % kPrintableCount;
    // Any step but a full turn round the printable range changes the character.
    const int step = pick(1, kPrintableCount - 1);
    garbled[at] = char(kFirstPrintable + (from + step) % kPrintableCount);
    return garbled;
}

// The nasty kind: the reply still looks right, only its value is wrong. An
// acknowledgement has no digits and goes out as it is.
QByteArray FaultPlan::garbleHexDigit(const QByteArray& reply) {
    static const char kDigits[] = "0123456789ABCDEF";
    QByteArray garbled = reply;
    const int digits = int(reply.size()) - 3;
    if (digits < 1)
        return garbled;
    const int at = pick(1, digits);
    const int from = int(QByteArray(kDigits).indexOf(garbled[at]));
    garbled[at] = kDigits[(qMax(from, 0) + pick(1, 15)) % 16];
    return garbled;
}

QByteArray FaultPlan::addStray(const QByteArray& reply) {
    const char stray = char(kFirstPrintable + pick(0, kPrintableCount - 1));
    return pick(0, 1) == 0 ? stray + reply : reply + stray;
}

int FaultPlan::pick(int lowest, int highest) {
    return lowest + int(m_random() % quint32(highest - lowest + 1));
}

} // namespace sim
