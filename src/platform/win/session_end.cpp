#include "platform/win/session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace platform::win {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe work here: the main thread reads the byte.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

SessionEnd::SessionEnd(QObject* parent)
    : QObject(parent) {}

SessionEnd* SessionEnd::install() {
    static SessionEnd* installed = nullptr;
    if (installed != nullptr) {
        return installed;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return nullptr;
    }
    installed = new SessionEnd(QCoreApplication::instance());
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, installed);
    QObject::connect(notifier, &QSocketNotifier::activated, installed,
                     [] { installed->onReadable(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return installed;
}

void SessionEnd::onReadable() {
    unsigned char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) {
        emit sessionEnding(byte);
    }
}

} // namespace platform::win
