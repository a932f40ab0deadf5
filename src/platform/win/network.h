#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace platform::win {

// One address of one network interface of this computer.
struct InterfaceAddress {
    QString address; // dotted text for IPv4
    bool ipv4 = false;
    bool up = false;
    bool loopback = false;
    // Bits of the address that name its subnet; -1 when the system does not tell.
    int prefixLength = -1;
};

// Every address of every interface, in the system's order.
QList<InterfaceAddress> interfaceAddresses();
// Tests replace the interface list; an empty function restores the real one.
void setInterfaceAddressSource(std::function<QList<InterfaceAddress>()> source);

// The computer's address as the suite shows it: the first IPv4 address of an interface that is
// up and not a loopback, else the first IPv4 address of the host name's look-up (which Debian
// maps to a loopback address); empty when there is none.
QString localIPv4Address();

} // namespace platform::win
