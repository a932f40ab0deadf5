#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// Datagrams sent by another process (Debian's python3 running udp_sender.py), so that they come
// through the system's network stack as an on-air system's would.
struct UdpSend {
    quint16 port = 0;
    // The address they come from: 127.0.0.2 plays another machine.
    QString source = QStringLiteral("127.0.0.1");
    int delayMs = 0;
    int gapMs = 0;
    int repeat = 1;
    // Flood: datagrams a second for a time, also sent to the ports listed.
    int floodRate = 0;
    double floodSeconds = 0;
    QList<quint16> alsoPorts{};
    // Paced against the receiver's reads: before each datagram, waits while the target socket's
    // queue holds more than this many bytes, so a slow reader slows the sender down instead of
    // losing datagrams to a full queue. 0: not paced.
    int pacedBelowBytes = 0;
};

// The sender's command line.
QStringList udpSenderArguments(const UdpSend& send, const QList<QByteArray>& payloads);
// Sends and waits for the sender to end; a sender that cannot run fails the test.
void sendDatagrams(const UdpSend& send, const QList<QByteArray>& payloads);
// Starts the sender and returns at once (datagrams that come while the program is busy).
std::unique_ptr<QProcess> startSendingDatagrams(const UdpSend& send,
                                                const QList<QByteArray>& payloads);
// The python program that runs the sender.
QString pythonProgram();

// A UDP port that nothing holds now, outside the range the system hands out to unbound senders,
// and not given before in this test binary.
quint16 freeUdpPort();
// Whether the process holds a socket bound to this UDP port of 127.0.0.1 or of every address (the
// program's listener), as the kernel's tables say; the port itself is never touched.
bool udpPortHeldBy(qint64 processId, quint16 port);

// What the kernel holds for the UDP sockets of 127.0.0.1 bound to `port` (from /proc/net/udp):
// the bytes waiting in their queues and the datagrams dropped because a queue was full. Both -1
// when no such socket exists.
struct UdpSocketCounts {
    qint64 queuedBytes = -1;
    qint64 drops = -1;
};
UdpSocketCounts udpSocketCounts(quint16 port);

} // namespace testsupport
