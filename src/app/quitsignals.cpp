/*
 * Uses a self-pipe: a socket pair made once per process, whose write end the signal handler feeds
 * with the signal number as one byte. A `QSocketNotifier` on the read end wakes the event loop,
 * which then emits `quitRequested`. The destructor puts back the default handling of the three
 * signals; the pair itself stays open.
 */
#include "quitsignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the notifier; one pair per process.
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe here; a full pipe already holds a request.
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // A second `QuitSignals` reuses the existing pair. When `socketpair` fails, `m_notifier` stays
    // null and `installed()` says false.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        if (::sigaction(number, &action, nullptr) != 0)
            return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onReadable);
}

QuitSignals::~QuitSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

void QuitSignals::onReadable() {
    unsigned char byte = 0;
    // One byte is read per activation; bytes left behind make the notifier fire again.
    if (::read(g_pipe[0], &byte, 1) == 1)
        emit quitRequested(byte);
}
