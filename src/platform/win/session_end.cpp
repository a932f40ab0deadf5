#include "platform/win/session_end.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace platform::win {
namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t endingFlag = 0;

extern "C" void onSignal(int signalNumber) {
    // Only async-signal-safe work here: the flag, and a byte for the main thread to read.
    endingFlag = 1;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

SessionEnd::SessionEnd(QObject* parent)
    : QObject(parent) {}

SessionEnd* SessionEnd::notifier() {
    // Owned by the application object, so it goes with it.
    static QPointer<SessionEnd> single;
    if (single.isNull()) {
        single = new SessionEnd(QCoreApplication::instance());
    }
    return single;
}

SessionEnd* SessionEnd::install() {
    static bool installed = false;
    SessionEnd* end = notifier();
    if (installed) {
        return end;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return nullptr;
    }
    installed = true;
    auto* reader = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, end);
    QObject::connect(reader, &QSocketNotifier::activated, end, [end] { end->onReadable(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The session's terminal or connection going away ends the program the same way: by the
    // default action it would die on the spot, its waiting work unsaid.
    sigaction(SIGHUP, &action, nullptr);
    return end;
}

bool SessionEnd::ending() {
    return endingFlag != 0;
}

void SessionEnd::requestEnd(int signalNumber) {
    endingFlag = 1;
    emit notifier()->sessionEnding(signalNumber);
}

void SessionEnd::resetForTests() {
    endingFlag = 0;
}

void SessionEnd::onReadable() {
    unsigned char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) {
        requestEnd(byte);
    }
}

} // namespace platform::win
