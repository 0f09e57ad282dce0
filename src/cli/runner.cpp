/*
 * Carries out one parsed sub-command of the console tool. start() finds the command's method by
 * name. The method checks its arguments and files, opens the drive through DriveCore, waits for
 * the link, then advances the drive's sequence classes step by step. Between steps it waits by
 * polling conditions with when() or through queued one-shot connections to the drive's signals.
 * Commands end through finish(), which prints the message, stops the watch, closes the port and
 * sets the application's exit code; finish() acts only on its first call. Tables, JSON and file
 * contents go to standard output; messages and progress go to standard error.
 */
#include "runner.h"

#include "channels.h"
#include "csvfile.h"
#include "directaccess.h"
#include "drivecore.h"
#include "frames.h"
#include "parameterfile.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "replywatch.h"
#include "tracefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The number of RegisterTable entries, used by the loops as indexes 1 to 128. It is also the
// denominator of the progress bar and the count behind a full write.
constexpr int kRegisters = 128;
// The version (seven registers), the control mode and the alarm before a
// command starts.
constexpr int kLinkUpExchanges = 10;
// Reads per register of a read-all: a value counts when two replies agree.
constexpr int kReadsPerRegister = 2;
// The channels of one monitor round and the idle cycle's mode and alarm.
constexpr int kExchangesPerRound = 16;
// How often the watch looks at the line.
constexpr int kWatchIntervalMs = 20;

// Set by the SIGINT handler that monitor() installs and read by a polling condition. volatile
// sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
}

// Upper-case hex digits handed to PadLeftZeros with the given width; for example, 48 gives "30"
// before padding.
QString hex(qint64 value, int width) {
    return PadLeftZeros(QString::number(value, 16).toUpper(), width);
}

// "30", "0x30", "0X30": a register address; -1 when it is none.
int parseAddress(QString text) {
    // After the prefix is cut, the text is read as base 16. Anything unparsable, negative or above
    // 0xFF gives -1, so "1FF" is rejected.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const int address = text.toInt(&ok, 16);
    return ok && address >= 0 && address <= 0xFF ? address : -1;
}

// Addresses 0x30 to 0xAF map straight into RegisterTable. Any other address is found by scanning
// the monitor entries for one whose read frame holds it as hex in characters 2 and 3. No match
// gives an empty name.
QString registerName(const RegisterTables& tables, int address) {
    if (address >= 0x30 && address <= 0xAF)
        return tables.RegisterTable[RegisterIndexOf(address)].RegisterName.trimmed();
    for (int i = MonitorTableT::first; i <= MonitorTableT::last; ++i) {
        const RegisterRecord& r = tables.MonitorTable[i];
        if (r.ReadFrame.size() >= 4 && int(HexToNumber(r.ReadFrame.mid(2, 2))) == address)
            return r.RegisterName.trimmed();
    }
    return {};
}

// "0030–0045, 0050": the addresses of RegisterTable entries, runs joined.
QString addressRuns(const RegisterTables& tables, const QList<int>& entries) {
    // Consecutive entry indexes are folded into one run: entries 1, 2, 3, 5 give "A1–A3, A5",
    // where Ai is the trimmed AddressText of entry i. The entries are taken in the order given, so
    // only adjacent ascending neighbours merge.
    QStringList runs;
    for (qsizetype i = 0; i < entries.size();) {
        qsizetype last = i;
        while (last + 1 < entries.size() && entries.at(last + 1) == entries.at(last) + 1)
            ++last;
        const QString first = tables.RegisterTable[entries.at(i)].AddressText.trimmed();
        runs << (last == i ? first
                           : first + QStringLiteral("–") +
                                 tables.RegisterTable[entries.at(last)].AddressText.trimmed());
        i = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// Flushing after every write lets each monitor row or JSON document reach a pipe at once rather
// than when the buffer fills.
void writeOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// The elapsed timer starts with the Runner. Watch times and the seconds on the progress bar are
// all counted from here.
Runner::Runner(Invocation invocation, QObject* parent)
    : QObject(parent), m_inv(std::move(invocation)) {
    m_started.start();
}

Runner::~Runner() = default;

// An exact, case-sensitive name match picks the method. An unknown name ends with the usage exit
// code without opening any port.
void Runner::start() {
    using Command = void (Runner::*)();
    static const QList<std::pair<QString, Command>> table = {
        {QStringLiteral("ports"), &Runner::ports},
        {QStringLiteral("info"), &Runner::info},
        {QStringLiteral("get"), &Runner::get},
        {QStringLiteral("set"), &Runner::set},
        {QStringLiteral("read-all"), &Runner::readAllCommand},
        {QStringLiteral("write-all"), &Runner::writeAllCommand},
        {QStringLiteral("compare"), &Runner::compare},
        {QStringLiteral("monitor"), &Runner::monitor},
        {QStringLiteral("alarms"), &Runner::alarms},
    };
    for (const auto& [name, command] : table)
        if (name == m_inv.command) {
            (this->*command)();
            return;
        }
    finish(Exit::Usage, tr("未知的命令：%1").arg(m_inv.command));
}

// ---- plumbing ---------------------------------------------------------

void Runner::finish(int code, const QString& message) {
    // Timers, queued signals, the watch and port errors can all call finish(), so only the first
    // call counts. Pending callbacks also check m_finished and stop there.
    if (m_finished)
        return;
    m_finished = true;
    // The progress bar is redrawn with a carriage return and never ends its line, so it gets one
    // here before any message.
    if (m_progressShown)
        std::fputs("\n", stderr);
    if (!message.isEmpty())
        std::fprintf(stderr, "qxctl: %s\n", qPrintable(message));
    m_watchTimer.stop();
    // m_core is null for ports and for failures found before openDrive() creates it.
    if (m_core)
        m_core->closePort();
    // This only sets the code that app.exec() in main returns once control is back in the event
    // loop.
    QCoreApplication::exit(code);
}

// Status lines go to standard error and are silenced by --quiet. print() always writes to standard
// output.
void Runner::say(const QString& text) {
    if (!m_inv.quiet)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void Runner::print(const QString& text) {
    writeOut((text + QLatin1Char('\n')).toUtf8());
}

// Drawn only on a terminal. Example: 64 of 128 registers fill 64 × 32 / 128 = 16 of the 32 cells,
// as "[################................]  64/128" followed by the seconds since start.
void Runner::showProgress(int done) {
    if (m_inv.quiet || !isatty(STDERR_FILENO))
        return;
    constexpr int kWidth = 32;
    const int filled = done * kWidth / kRegisters;
    std::fprintf(stderr, "\r[%s%s] %3d/%d  %.1f s", QByteArray(filled, '#').constData(),
                 QByteArray(kWidth - filled, '.').constData(), done, kRegisters,
                 double(m_started.elapsed()) / 1000.0);
    m_progressShown = true;
}

// Polls the condition every 2 ms and runs the continuation at most once, then deletes the timer.
// After finish() the next tick deletes the timer without running anything. A condition that never
// becomes true keeps polling until the command finishes some other way.
void Runner::when(std::function<bool()> condition, std::function<void()> then) {
    auto* look = new QTimer(this);
    look->setInterval(2);
    connect(look, &QTimer::timeout, this, [this, look, condition, then] {
        if (m_finished) {
            look->deleteLater();
            return;
        }
        if (!condition())
            return;
        look->stop();
        look->deleteLater();
        then();
    });
    look->start();
}

// After the tick that completed the read has returned, as a typed command
// would come between ticks.
void Runner::whenRegisterRead(std::function<void(quint32 value)> then) {
    // The handle is shared so the lambda can disconnect itself after the first registerRead,
    // whatever address that read was for. The queued connection defers the continuation to a later
    // pass of the event loop.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &m_core->drive(), &Drive::registerRead, this,
        [this, connection, then](int, quint32 value) {
            disconnect(*connection);
            if (!m_finished)
                then(value);
        },
        Qt::QueuedConnection);
}

// The same trace file as the window's --trace: one line per frame sent and
// piece received, with a millisecond time stamp and the direction.
bool Runner::startTrace() {
    // Without --trace nothing is opened, and the command goes on.
    if (m_inv.trace.isEmpty())
        return true;
    // Called before the port is opened, so the trace holds the frames sent from the very first
    // poll.
    m_trace = std::make_unique<TraceFile>(m_core->session());
    if (m_trace->open(m_inv.trace))
        return true;
    finish(Exit::Usage, tr("無法寫入記錄檔 %1：%2").arg(m_inv.trace, m_trace->errorString()));
    return false;
}

// Opens the port (or the simulated drive on its pseudo-terminal) and starts
// the link; false after finishing with the reason.
bool Runner::openDrive() {
    // With --simulate, a simulated drive is started on a pseudo-terminal and its slave path is
    // used in place of --port.
    QString device = m_inv.port;
    if (m_inv.simulate) {
        m_simulated = std::make_unique<sim::PtyEndpoint>();
        if (!m_simulated->open()) {
            finish(Exit::NoDrive, tr("無法啟動模擬驅動器：%1").arg(m_simulated->errorString()));
            return false;
        }
        device = m_simulated->slavePath();
    }
    m_port = std::make_unique<QtSerialPort>();
    m_core = std::make_unique<DriveCore>(*m_port, device);
    m_core->readAll().setFast(true);
    m_core->writeAll().setFast(true);
    if (!startTrace())
        return false;
    // Connected before open() starts the polling, so no progress report from a transfer is missed.
    connect(m_core.get(), &DriveCore::transferProgress, this, &Runner::showProgress);
    if (!m_core->open()) {
        finish(Exit::NoDrive, tr("無法開啟 %1：%2").arg(device, m_core->failureText()));
        return false;
    }
    // A selection change to 0 after a successful open means the port was lost, and the command
    // ends with the port's failure reason.
    connect(&m_core->session(), &SerialSession::selectionChanged, this, [this, device](int open) {
        if (open == 0)
            finish(Exit::NoDrive,
                   tr("通訊埠 %1 發生錯誤：%2")
                       .arg(device, PortFailureReason(m_port->failure(), m_port->failureText())));
    });
    // The watch starts before the link is up, so waiting for the version read is also bounded by
    // --timeout.
    startWatch(device);
    return true;
}

// Examples: get with three addresses gives 10 + 2 × 3 = 16. read-all gives 10 + 256 = 266.
// write-all with --verify and --only-changed gives 10 + 128 + 128 + 256 = 522. monitor with
// --count 5 gives 10 + 80 = 90. info, whose command matches none of the branches, gives 10.
int Runner::expectedExchanges() const {
    const auto n = int(m_inv.arguments.size());
    const int registerReads = kRegisters * kReadsPerRegister;
    int exchanges = 0;
    if (m_inv.command == QLatin1String("get") || m_inv.command == QLatin1String("set"))
        exchanges = 2 * n;
    else if (m_inv.command == QLatin1String("read-all") ||
             m_inv.command == QLatin1String("compare"))
        exchanges = registerReads;
    else if (m_inv.command == QLatin1String("write-all"))
        exchanges =
            kRegisters + (m_inv.verify ? kRegisters : 0) + (m_inv.onlyChanged ? registerReads : 0);
    else if (m_inv.command == QLatin1String("alarms"))
        exchanges = 20;
    else if (m_inv.command == QLatin1String("monitor"))
        // Without a count the user ends it; the wait for replies still holds.
        return m_inv.count > 0 ? kLinkUpExchanges + m_inv.count * kExchangesPerRound : 0;
    return kLinkUpExchanges + exchanges;
}

// Every command ends: after --timeout without a usable reply, and at the
// latest when it has taken longer than its exchanges could on a slow line.
// Characters that come back but never make a usable reply (an echoing
// adapter, a drive that answers after the reply window, noise) do not hold
// it off.
void Runner::startWatch(const QString& device) {
    // The baseline is the engine's counters as they stand now, so only traffic from this point on
    // counts.
    m_watch = std::make_unique<ReplyWatch>(m_inv.timeoutMs);
    m_watch->expectExchanges(expectedExchanges());
    m_watch->start(m_core->engine().counters(), m_started.elapsed());
    m_watchTimer.setInterval(kWatchIntervalMs);
    connect(&m_watchTimer, &QTimer::timeout, this, [this, device] {
        const LineEngine& engine = m_core->engine();
        if (const auto reason =
                m_watch->check(engine.counters(), engine.replyWindowUs(), m_started.elapsed()))
            giveUp(device, *reason);
    });
    m_watchTimer.start();
}

// The partly-written note is added only once writeFile() has filled m_writing.
void Runner::giveUp(const QString& device, const QString& reason) {
    QString message = tr("%1 上的驅動器：%2").arg(device, reason);
    if (!m_writing.isEmpty())
        message += QLatin1Char('\n') + partlyWritten();
    finish(Exit::NoDrive, message);
}

// Three cases, matched against the entries being written. If every entry was acknowledged, a
// compare is suggested. If none was, the whole file is written again. Otherwise the acknowledged
// count and address runs are reported along with the same rewrite command.
QString Runner::partlyWritten() const {
    const QList<int> confirmed = m_core->writeAll().AcknowledgedEntries();
    const QString again = QStringLiteral("qxctl --port %1 write-all %2")
                              .arg(m_inv.port, QDir::toNativeSeparators(m_inv.arguments.value(0)));
    if (confirmed.size() == m_writing.size())
        return tr("每一筆寫入都已確認，但讀回檢查沒有完成；請以此命令檢查驅動器："
                  "qxctl --port %1 compare %2")
            .arg(m_inv.port, m_inv.arguments.value(0));
    if (confirmed.isEmpty())
        return tr("沒有任何寫入得到確認；驅動器可能已收下第一筆。請重新寫入參數檔：%1").arg(again);
    return tr("驅動器現在只寫入了一部分：%2 個暫存器中已確認 %1 個（%3）；"
              "其餘保持原值，寫入中的那一個可能已是新值。請重新寫入參數檔：%4")
        .arg(confirmed.size())
        .arg(m_writing.size())
        .arg(addressRuns(m_core->tables(), confirmed), again);
}

// "-" stands for standard output and needs no check. A file target is checked before any port is
// opened, so a bad path fails without touching the drive.
bool Runner::checkTarget(const QString& path) {
    if (path == QLatin1String("-"))
        return true;
    if (const auto reason = CannotWriteFile(path)) {
        finish(Exit::BadFile, tr("無法儲存 %1：%2").arg(path, *reason));
        return false;
    }
    return true;
}

// If the port can't be opened, openDrive() has already finished with the reason.
void Runner::whenLinkUp(std::function<void()> then) {
    if (!openDrive())
        return;
    when([this] { return m_core->linkUp(); }, std::move(then));
}

// The strict reader, before anything is sent.
bool Runner::checkFile(ParameterFile* file) {
    // The file named by the first argument is read and checked before the port is opened. A
    // rejected file ends with the reader's own error and the bad-file exit code.
    const ParameterFileResult result = ReadParameterFile(m_inv.arguments.value(0));
    if (!result.file) {
        finish(Exit::BadFile, result.error);
        return false;
    }
    *file = *result.file;
    return true;
}

// SaveAfterReading is switched off because the commands write or compare the values themselves. An
// incomplete read ends with the prompter's critical messages, which the read collected.
void Runner::readRegisters(std::function<void()> then) {
    ReadAll& reader = m_core->readAll();
    reader.SaveAfterReading = false;
    connect(&reader, &Transfer::finished, this, [this, then](bool complete) {
        if (complete) {
            then();
            return;
        }
        // The reason is told after the transfer has ended.
        QTimer::singleShot(0, this, [this] {
            finish(Exit::NoDrive,
                   tr("讀取已停止：有暫存器每次讀到的值都不同（線路受到干擾）\n%1")
                       .arg(m_core->prompter().criticalMessages().join(QLatin1Char('\n'))));
        });
    });
    reader.Read_Click();
}

// ---- commands ---------------------------------------------------------

void Runner::ports() {
    // No drive is opened. The usb field is vendor:product in lower-case padded hex, and stays
    // empty when either identifier is missing.
    QJsonArray array;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString usb =
            info.hasVendorIdentifier() && info.hasProductIdentifier()
                ? QStringLiteral("%1:%2").arg(hex(info.vendorIdentifier(), 4).toLower(),
                                              hex(info.productIdentifier(), 4).toLower())
                : QString();
        if (m_inv.json)
            array.append(QJsonObject{{"path", info.systemLocation()},
                                     {"description", info.description()},
                                     {"manufacturer", info.manufacturer()},
                                     {"serialNumber", info.serialNumber()},
                                     {"usb", usb}});
        else
            print(QStringList{info.systemLocation(), info.description(), info.manufacturer(),
                              info.serialNumber(), usb}
                      .join(QLatin1Char('\t')));
    }
    if (m_inv.json)
        writeOut(QJsonDocument(array).toJson());
    finish(Exit::Ok);
}

// The command waits twice: first for the link, then until the mode and the current alarm have been
// read, so it never prints a half-known status.
void Runner::info() {
    whenLinkUp([this] {
        when([this] { return m_core->statusKnown(); },
             [this] {
                 const QString code =
                     m_core->tables().MonitorTable[MonitorEntry::CurrentAlarm].ValueText;
                 // The alarm code is the monitor table's value text read as a decimal integer. An
                 // unknown code gets an empty description.
                 const QString alarm = AlarmText(code.toInt()).value_or(QString());
                 if (m_inv.json) {
                     writeOut(QJsonDocument(QJsonObject{{"link", "connected"},
                                                        {"version", m_core->version()},
                                                        {"mode", m_core->mode()},
                                                        {"alarmCode", code.toInt()},
                                                        {"alarm", alarm}})
                                  .toJson());
                 } else {
                     print(tr("連線：已連線（%1）").arg(m_core->device()));
                     print(tr("版本：%1").arg(m_core->version()));
                     print(tr("模式：%1").arg(m_core->mode()));
                     print(tr("警報：%1 %2").arg(code, alarm));
                 }
                 finish(Exit::Ok);
             });
    });
}

// The target is checked before the link is made, so an unwritable path costs no drive traffic.
void Runner::readAllCommand() {
    const QString path = m_inv.arguments.value(0);
    if (!checkTarget(path))
        return;
    whenLinkUp([this, path] {
        readRegisters([this, path] {
            // With "-" the file contents go raw to standard output, and no file is written.
            const QByteArray contents = m_core->readAll().FileContents(path);
            if (path == QLatin1String("-")) {
                writeOut(contents);
            } else if (const auto error = WriteParameterFile(path, contents)) {
                finish(Exit::BadFile, tr("無法儲存 %1：%2").arg(path, *error));
                return;
            }
            finish(Exit::Ok);
        });
    });
}

// Entries 1 to 128 are compared after upper-casing both sides, so "1f" and "1F" count as equal.
// Any difference gives exit code 1. With --json and no differences, an empty array is printed.
void Runner::compare() {
    ParameterFile file;
    if (!checkFile(&file))
        return;
    whenLinkUp([this, file] {
        readRegisters([this, file] {
            const RegisterTables& tables = m_core->tables();
            QJsonArray array;
            int differences = 0;
            for (int i = 1; i <= kRegisters; ++i) {
                const RegisterRecord& r = tables.RegisterTable[i];
                const QString fileValue = file.FileValues[i].toUpper();
                if (r.ValueText.toUpper() == fileValue)
                    continue;
                ++differences;
                if (m_inv.json)
                    array.append(QJsonObject{{"address", r.AddressText.trimmed()},
                                             {"name", r.RegisterName.trimmed()},
                                             {"file", fileValue},
                                             {"drive", r.ValueText.toUpper()}});
                else
                    print(tr("%1  %2  檔案 %3  驅動器 %4")
                              .arg(r.AddressText.trimmed(), r.RegisterName.trimmed(), fileValue,
                                   r.ValueText.toUpper()));
            }
            if (m_inv.json)
                writeOut(QJsonDocument(array).toJson());
            finish(differences == 0 ? Exit::Ok : Exit::Differences);
        });
    });
}

// Without --only-changed the whole file is written. With it, the registers are read first and only
// the entries that differ are written; if none differ, nothing is sent.
void Runner::writeAllCommand() {
    ParameterFile file;
    if (!checkFile(&file))
        return;
    whenLinkUp([this, file] {
        if (!m_inv.onlyChanged) {
            writeFile(file, {});
            return;
        }
        readRegisters([this, file] {
            QList<int> changed;
            for (int i = 1; i <= kRegisters; ++i)
                if (m_core->tables().RegisterTable[i].ValueText.toUpper() !=
                    file.FileValues[i].toUpper())
                    changed << i;
            if (changed.isEmpty()) {
                say(tr("驅動器已存有參數檔的值"));
                finish(Exit::Ok);
                return;
            }
            writeFile(file, changed);
        });
    });
}

// An empty entry list means all 128 registers. m_writing gets the full list in that case, so
// partlyWritten() compares the acknowledged entries against what was really being written.
void Runner::writeFile(const ParameterFile& file, const QList<int>& entries) {
    WriteAll& writer = m_core->writeAll();
    writer.VerifyAfterWriting = m_inv.verify;
    // Registers that read back differently are written once more, then reported.
    m_core->prompter().setConfirmations(1);
    m_writing = entries;
    if (m_writing.isEmpty())
        for (int i = 1; i <= kRegisters; ++i)
            m_writing << i;
    connect(&writer, &Transfer::finished, this, [this, entries](bool complete) {
        WriteAll& w = m_core->writeAll();
        // Mismatches are checked before completeness, so a read-back failure is reported with exit
        // code 5 even when the transfer stopped early.
        if (!w.Mismatches.isEmpty()) {
            QString list;
            for (int entry : w.Mismatches) {
                const RegisterRecord& r = m_core->tables().RegisterTable[entry];
                list += tr("\n  %1  %2  檔案 %3  驅動器 %4")
                            .arg(r.AddressText.trimmed(), r.RegisterName.trimmed(),
                                 w.File.FileValues[entry].toUpper(), w.ReadBack(entry));
            }
            finish(
                Exit::VerifyFailed,
                tr("確認失敗：%1 個暫存器的值與參數檔不同：%2").arg(w.Mismatches.size()).arg(list));
            return;
        }
        if (!complete) {
            finish(Exit::NoDrive, tr("寫入已停止") + QLatin1Char('\n') + partlyWritten());
            return;
        }
        say(tr("已寫入 %1 個暫存器%2")
                .arg(entries.isEmpty() ? kRegisters : int(entries.size()))
                .arg(m_inv.verify ? tr("，並已讀回確認") : QString()));
        finish(Exit::Ok);
    });
    writer.WriteFile(file, entries);
}

// Every argument is validated before the port is opened. Only Readable and LongReadable addresses
// are accepted; a single bad one ends the whole command with the usage exit code.
void Runner::get() {
    QList<int> addresses;
    for (const QString& text : m_inv.arguments) {
        const int address = parseAddress(text);
        if (address < 0) {
            finish(Exit::Usage, tr("不是暫存器位址：%1").arg(text));
            return;
        }
        const AddressClass cls = AddressClassOf(address);
        if (cls != AddressClass::Readable && cls != AddressClass::LongReadable) {
            finish(Exit::Usage,
                   tr("暫存器 %1 不能讀取：%2").arg(hex(address, 2), AddressWarning(address)));
            return;
        }
        addresses << address;
    }
    whenLinkUp([this, addresses] {
        // The JSON results are shared by every step and printed once after the last address.
        auto results = std::make_shared<QJsonArray>();
        // The step refers to itself only weakly; whatever waits for the line
        // holds it, so it is freed once the last step is done.
        auto first = std::make_shared<std::function<void(int)>>();
        *first = [this, addresses, results, self = std::weak_ptr(first)](int index) {
            // The lock holds while the read's continuation keeps `next` alive; each step starts
            // the next one from inside that continuation.
            const auto next = self.lock();
            if (index == addresses.size()) {
                if (m_inv.json)
                    writeOut(QJsonDocument(*results).toJson());
                finish(Exit::Ok);
                return;
            }
            const int address = addresses.at(index);
            // Reads the address through direct access, then waits for the next registerRead
            // signal.
            m_core->direct().ReadAddress(address);
            whenRegisterRead([this, address, index, results, next](quint32 word) {
                // The pairs are always read whole; without --long only the
                // first register's word is shown.
                qint64 value = qint64(word);
                // A 32-bit value is shown only with --long on a LongReadable address. Otherwise
                // only the low 16 bits are kept: a word of 0x0001FFFF prints as hex "FFFF".
                const bool wide =
                    m_inv.longRead && AddressClassOf(address) == AddressClass::LongReadable;
                if (!wide)
                    value &= 0xFFFF;
                const qint64 signedValue =
                    wide ? qint64(SignedLong(double(value))) : qint64(SignedWord(double(value)));
                const QString name = registerName(m_core->tables(), address);
                if (m_inv.json)
                    results->append(QJsonObject{{"address", hex(address, 2)},
                                                {"name", name},
                                                {"hex", hex(value, wide ? 8 : 4)},
                                                {"decimal", signedValue}});
                else
                    print(QStringLiteral("%1\t%2\t%3\t%4")
                              .arg(hex(address, 2), name, hex(value, wide ? 8 : 4))
                              .arg(signedValue));
                (*next)(index + 1);
            });
        };
        (*first)(0);
    });
}

// Each argument is address=value. "30=1F" writes 0x1F to 0x30; with --decimal, "30=-1" is
// accepted. A missing '=', or one at the start, leaves the address at -1 and gives a usage error.
// Every argument is checked before the port is opened.
void Runner::set() {
    struct Assignment {
        int address;
        int word;
    };
    QList<Assignment> assignments;
    for (const QString& text : m_inv.arguments) {
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        const int address = eq > 0 ? parseAddress(text.left(eq)) : -1;
        bool ok = false;
        const QString valueText = text.mid(eq + 1);
        const int value = m_inv.decimal ? valueText.toInt(&ok) : valueText.toInt(&ok, 16);
        const bool inRange =
            m_inv.decimal ? value >= -32768 && value <= 32767 : value >= 0 && value <= 0xFFFF;
        if (address < 0 || !ok || !inRange) {
            finish(Exit::Usage,
                   tr("應為 位址=值，值為%1，收到的是 %2")
                       .arg(m_inv.decimal ? tr("十進位 -32768..32767") : tr("十六進位 0..FFFF"),
                            text));
            return;
        }
        const AddressClass cls = AddressClassOf(address);
        // Read-only addresses are rejected with DirectAccess's own translated message. Every other
        // refusal uses the address warning.
        const bool writable = cls == AddressClass::Readable || cls == AddressClass::LongReadable ||
                              cls == AddressClass::WriteOnly;
        if (IsReadOnlyAddress(address) || !writable) {
            finish(Exit::Usage,
                   tr("暫存器 %1 不能寫入：%2")
                       .arg(hex(address, 2), IsReadOnlyAddress(address)
                                                 ? QCoreApplication::translate(
                                                       "DirectAccess", "此為唯讀位址,不可更改！")
                                                 : AddressWarning(address)));
            return;
        }
        // Negative decimal values become their 16-bit two's complement: -1 gives 65535 (0xFFFF)
        // and -32768 gives 32768 (0x8000).
        assignments << Assignment{address, value < 0 ? value + 65536 : value};
    }
    whenLinkUp([this, assignments] {
        auto results = std::make_shared<QJsonArray>();
        // Only fills the JSON results. The read-back is null for write-only addresses.
        const auto written = [this, results](int address, int word, const QJsonValue& readBack) {
            if (m_inv.json)
                results->append(QJsonObject{{"address", hex(address, 2)},
                                            {"name", registerName(m_core->tables(), address)},
                                            {"hex", hex(word, 4)},
                                            {"readBack", readBack}});
        };
        // The step refers to itself only weakly; whatever waits for the line
        // holds it, so it is freed once the last step is done.
        auto first = std::make_shared<std::function<void(int)>>();
        *first = [this, assignments, results, written, self = std::weak_ptr(first)](int index) {
            // The lock holds while a continuation waiting for the line keeps `next` alive.
            const auto next = self.lock();
            if (index == assignments.size()) {
                if (m_inv.json)
                    writeOut(QJsonDocument(*results).toJson());
                finish(Exit::Ok);
                return;
            }
            const Assignment a = assignments.at(index);
            DirectAccess& direct = m_core->direct();
            direct.WriteAddress(a.address, a.word);
            // A write-only address has no read-back. The next assignment waits until the engine
            // reports the line free, so the write has gone out first.
            if (AddressClassOf(a.address) == AddressClass::WriteOnly) {
                say(tr("%1 已寫入（唯寫位址，不讀回）").arg(hex(a.address, 2)));
                written(a.address, a.word, QJsonValue::Null);
                when([this] { return m_core->engine().lineFree(); },
                     [next, index] { (*next)(index + 1); });
                return;
            }
            // The read-back is compared on its low 16 bits. The first mismatch ends the command
            // with exit code 5, and the remaining assignments are not sent.
            direct.ReadAddress(a.address);
            whenRegisterRead([this, a, index, next, written](quint32 value) {
                const int back = int(value & 0xFFFF);
                if (back != a.word) {
                    finish(Exit::VerifyFailed,
                           tr("暫存器 %1（%2）讀回 %3，不是 %4")
                               .arg(hex(a.address, 2), registerName(m_core->tables(), a.address),
                                    hex(back, 4), hex(a.word, 4)));
                    return;
                }
                say(QStringLiteral("%1 = %2").arg(hex(a.address, 2), hex(a.word, 4)));
                written(a.address, a.word, hex(back, 4));
                (*next)(index + 1);
            });
        };
        (*first)(0);
    });
}

// The SIGINT handler is installed before the link is up, so Ctrl-C during link-up is also caught
// once the link comes up.
void Runner::monitor() {
    std::signal(SIGINT, onInterrupt);
    whenLinkUp([this] {
        // Channels are 0-based on the command line and 1-based for the selection. A channel is
        // clicked only when the selection reports 0 for it, so an already selected channel is not
        // clicked again.
        for (int channel : m_inv.channels)
            if (m_core->selection()(channel + 1) == 0)
                m_core->selection().Check1_Click(channel + 1);
        m_core->setTab(0);
        const QString separator = m_inv.csv ? QStringLiteral(",") : QStringLiteral("\t");
        QStringList header{tr("時間")};
        for (int channel : m_inv.channels)
            header << ChannelCaption(channel);
        if (!m_inv.json)
            print(header.join(separator));
        // The round count is shared with the handler; once --count rounds have been printed, the
        // command finishes.
        auto rounds = std::make_shared<int>(0);
        connect(m_core.get(), &DriveCore::monitorRound, this, [this, separator, rounds] {
            const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
            if (m_inv.json)
                print(monitorRoundJson(time));
            else {
                QStringList row{time};
                for (int channel : m_inv.channels)
                    row << m_core->channelText(channel);
                print(row.join(separator));
            }
            if (m_inv.count > 0 && ++*rounds >= m_inv.count)
                finish(Exit::Ok);
        });
        // --duration, the count and SIGINT can each end the monitor, whichever comes first.
        // Without any of them it runs until the watch gives up.
        if (m_inv.durationMs > 0)
            QTimer::singleShot(m_inv.durationMs, this, [this] { finish(Exit::Ok); });
        when([] { return g_interrupted != 0; }, [this] { finish(Exit::Ok); });
    });
}

// One round as one line: {"time": ..., "channels": [{"channel": 1, "name": ..., "value": ...}]}.
QString Runner::monitorRoundJson(const QString& time) const {
    // Channels are numbered from 1. A value that parses as a number is written as a JSON number
    // ("12.5" becomes 12.5); anything else stays a string. Compact output keeps each round on one
    // line.
    QJsonArray channels;
    for (int channel : m_inv.channels) {
        const QString text = m_core->channelText(channel).trimmed();
        bool number = false;
        const double value = text.toDouble(&number);
        channels.append(QJsonObject{{"channel", channel + 1},
                                    {"name", ChannelCaption(channel)},
                                    {"value", number ? QJsonValue(value) : QJsonValue(text)}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"time", time}, {"channels", channels}})
                                 .toJson(QJsonDocument::Compact));
}

// With --clear the history is cleared before it is read. The printout waits for the historyRead
// signal through a one-shot queued connection.
void Runner::alarms() {
    whenLinkUp([this] {
        if (m_inv.clear)
            m_core->alarms().Command2_Click();
        m_core->alarms().Alarm_State_Click();
        // Printed after the tick that ended the read has returned.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(
            &m_core->drive(), &Drive::historyRead, this,
            [this, connection](const QList<int>& codes) {
                disconnect(*connection);
                if (!m_finished)
                    printAlarms(codes);
            },
            Qt::QueuedConnection);
    });
}

// All ten slots are always printed. Slots missing from the list come out as code 0 via value(),
// and an unknown code gets empty text.
void Runner::printAlarms(const QList<int>& codes) {
    QJsonArray array;
    for (int slot = 1; slot <= 10; ++slot) {
        const int code = codes.value(slot - 1);
        const QString text = AlarmText(code).value_or(QString());
        if (m_inv.json)
            array.append(QJsonObject{{"entry", slot}, {"code", code}, {"text", text}});
        else
            print(QStringLiteral("%1\t%2\t%3").arg(slot).arg(code).arg(text));
    }
    if (m_inv.json)
        writeOut(QJsonDocument(array).toJson());
    finish(Exit::Ok);
}
