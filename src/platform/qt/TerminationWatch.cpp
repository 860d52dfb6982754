/*
 * Routes SIGTERM, SIGHUP and SIGINT through one socket pair shared by the process. The handler
 * writes the signal number as one byte, and a QSocketNotifier on the read end calls OnReadable in
 * the event loop, which emits terminationRequested. The first watch owns the pair and the
 * handlers, and its destructor restores default handling.
 */
#include "platform/qt/TerminationWatch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace tessely {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};
// The handler may only write to a descriptor: the rest happens in the event loop.
int g_pipe[2] = {-1, -1};

void OnSignal(int number) {
    // write may change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0) return;  // another watch has them
    // With non-blocking ends the handler never stalls when the pair is full, and the read loop
    // stops once it is drained.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatch::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    if (!m_notifier) return;
    for (int number : kSignals) ::signal(number, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationWatch::OnReadable() {
    unsigned char bytes[16];
    int last = 0;
    ssize_t n;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
    // m_told makes later signals emit nothing.
    if (last == 0 || m_told) return;
    m_told = true;
    emit terminationRequested(last);
}

}  // namespace tessely
