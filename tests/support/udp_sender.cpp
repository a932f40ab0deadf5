#include "udp_sender.h"

#include <QFile>
#include <QHostAddress>
#include <QUdpSocket>
#include <algorithm>

#include <gtest/gtest.h>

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

quint16 freeUdpPort() {
    QUdpSocket probe;
    EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    return probe.localPort();
}

bool udpPortTaken(quint16 port) {
    // Without sharing, so that a listener that let others share its port still counts.
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
}

UdpSocketCounts udpSocketCounts(quint16 port) {
    QFile table(QStringLiteral("/proc/net/udp"));
    EXPECT_TRUE(table.open(QIODevice::ReadOnly)) << "/proc/net/udp cannot be read";
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
    // ref pointer drops", addresses as hexadecimal in the machine's byte order (127.0.0.1 is
    // 0100007F here).
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    UdpSocketCounts counts;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 13 || fields[1] != local) {
            continue;
        }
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
