/*
 * Lists the computer's network addresses, from the system or from a replacement function held in
 * one shared slot, and picks from that list the IPv4 address to show, turning to a host name
 * look-up when no entry fits.
 */
#include "platform/win/network.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace platform::win {

namespace {

// Being a function-local static, the slot is built at first use, empty, which selects the real
// list.
std::function<QList<InterfaceAddress>()>& source() {
    static std::function<QList<InterfaceAddress>()> s;
    return s;
}

// An interface with two addresses gives two entries with the same flags; one without addresses
// gives none.
QList<InterfaceAddress> realInterfaceAddresses() {
    QList<InterfaceAddress> out;
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = nif.flags();
        for (const QNetworkAddressEntry& entry : nif.addressEntries()) {
            const QHostAddress a = entry.ip();
            out.push_back({.address = a.toString(),
                           .ipv4 = a.protocol() == QAbstractSocket::IPv4Protocol,
                           .up = flags.testFlag(QNetworkInterface::IsUp),
                           .loopback = flags.testFlag(QNetworkInterface::IsLoopBack),
                           .prefixLength = entry.prefixLength()});
        }
    }
    return out;
}

} // namespace

QList<InterfaceAddress> interfaceAddresses() {
    // Nothing is cached: each call asks again, so a changed interface shows at the next call.
    return source() ? source()() : realInterfaceAddresses();
}

void setInterfaceAddressSource(std::function<QList<InterfaceAddress>()> s) {
    source() = std::move(s);
}

QString localIPv4Address() {
    for (const InterfaceAddress& a : interfaceAddresses()) {
        if (a.ipv4 && a.up && !a.loopback) {
            return a.address;
        }
    }
    // This look-up ignores the replaced list and blocks until it finishes; if it fails, the
    // address list is empty and the loop falls through.
    const QHostInfo host = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& a : host.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            return a.toString();
        }
    }
    return QString();
}

} // namespace platform::win
