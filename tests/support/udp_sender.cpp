#include "udp_sender.h"

#include <QHostAddress>
#include <QUdpSocket>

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

} // namespace testsupport
