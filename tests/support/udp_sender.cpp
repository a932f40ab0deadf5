#include "udp_sender.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSet>
#include <QUdpSocket>
#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

#include "outside_tool.h"

namespace testsupport {

QString pythonProgram() {
    return QStringLiteral("/usr/bin/python3");
}

QStringList udpSenderArguments(const UdpSend& send, const QList<QByteArray>& payloads) {
    QStringList args{QStringLiteral(FEEDMILL_UDP_SENDER_SCRIPT),
                     QStringLiteral("--port"),
                     QString::number(send.port),
                     QStringLiteral("--source"),
                     send.source,
                     QStringLiteral("--delay-ms"),
                     QString::number(send.delayMs),
                     QStringLiteral("--gap-ms"),
                     QString::number(send.gapMs),
                     QStringLiteral("--repeat"),
                     QString::number(send.repeat)};
    if (send.floodRate > 0) {
        args << QStringLiteral("--flood-rate") << QString::number(send.floodRate)
             << QStringLiteral("--flood-seconds") << QString::number(send.floodSeconds);
    }
    if (send.pacedBelowBytes > 0) {
        args << QStringLiteral("--paced-below") << QString::number(send.pacedBelowBytes);
    }
    for (const quint16 port : send.alsoPorts) {
        args << QStringLiteral("--also") << QString::number(port);
    }
    for (const QByteArray& p : payloads) {
        args << QString::fromLatin1(p.toHex());
    }
    return args;
}

void sendDatagrams(const UdpSend& send, const QList<QByteArray>& payloads) {
    const QString out = runTool(pythonProgram(), udpSenderArguments(send, payloads));
    EXPECT_TRUE(out.contains(QStringLiteral("@sent "))) << out.toStdString();
}

std::unique_ptr<QProcess> startSendingDatagrams(const UdpSend& send,
                                                const QList<QByteArray>& payloads) {
    auto p = std::make_unique<QProcess>();
    p->start(pythonProgram(), udpSenderArguments(send, payloads));
    EXPECT_TRUE(p->waitForStarted()) << "python3 could not be started";
    return p;
}

namespace {

// The listeners' ports are chosen from here up to the system's own range.
constexpr int kLowestListenerPort = 10000;

// The first port the system hands out of its own accord, to a socket that sends unbound.
int firstEphemeralPort() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    const int first = range.open(QIODevice::ReadOnly)
                          ? range.readAll().simplified().split(' ').value(0).toInt(&ok)
                          : 0;
    return ok ? first : 32768;
}

// The fields of each row of /proc/net/udp for a socket bound to `port` of one of `addresses`.
// A row reads "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout
// inode ref pointer drops", addresses as hexadecimal in the machine's byte order (127.0.0.1 is
// 0100007F here, every address 00000000).
QList<QList<QByteArray>> udpRows(quint16 port, const QList<QByteArray>& addresses) {
    QFile table(QStringLiteral("/proc/net/udp"));
    EXPECT_TRUE(table.open(QIODevice::ReadOnly)) << "/proc/net/udp cannot be read";
    const QByteArray portText = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QList<QList<QByteArray>> rows;
    table.readLine();
    while (!table.atEnd()) {
        QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() >= 13 && fields[1].endsWith(portText) &&
            addresses.contains(fields[1].chopped(portText.size()))) {
            rows.append(std::move(fields));
        }
    }
    return rows;
}

} // namespace

quint16 freeUdpPort() {
    // Below the ports the system hands out itself: one of those could go to some other test's
    // unbound sender between this choice and the listener's bind, and the listener would fail
    // while the port looked held. Never the same port twice in one test binary.
    static QSet<quint16> given;
    const int below = firstEphemeralPort();
    for (int attempt = 0; below > kLowestListenerPort + 1 && attempt < 1000; ++attempt) {
        const auto port =
            static_cast<quint16>(QRandomGenerator::global()->bounded(kLowestListenerPort, below));
        QUdpSocket probe;
        if (!given.contains(port) &&
            probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
            given.insert(port);
            return port;
        }
    }
    QUdpSocket probe;
    EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    return probe.localPort();
}

bool udpPortHeldBy(qint64 processId, quint16 port) {
    // Read from the kernel's tables, never probed: a probe that binds the port, however briefly,
    // could hold it at the very moment the program binds, and the program would never listen.
    // The socket must be the process's own: another socket on the port hears no request for it.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(processId));
    QSet<QByteArray> sockets;
    for (const QString& name :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const QByteArray link = QFile::encodeName(descriptors.filePath(name));
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0) {
            sockets.insert(QByteArray(target, length));
        }
    }
    for (const QList<QByteArray>& fields :
         udpRows(port, {QByteArrayLiteral("0100007F"), QByteArrayLiteral("00000000")})) {
        if (sockets.contains("socket:[" + fields[9] + ']')) {
            return true;
        }
    }
    return false;
}

UdpSocketCounts udpSocketCounts(quint16 port) {
    UdpSocketCounts counts;
    for (const QList<QByteArray>& fields : udpRows(port, {QByteArrayLiteral("0100007F")})) {
        bool ok = false;
        const qint64 queued = fields[4].split(':').value(1).toLongLong(&ok, 16);
        EXPECT_TRUE(ok) << fields[4].constData();
        const qint64 drops = fields[12].toLongLong(&ok);
        EXPECT_TRUE(ok) << fields[12].constData();
        counts.queuedBytes = std::max<qint64>(counts.queuedBytes, 0) + queued;
        counts.drops = std::max<qint64>(counts.drops, 0) + drops;
    }
    return counts;
}

} // namespace testsupport
