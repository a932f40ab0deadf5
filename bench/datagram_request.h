#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "publishing/request_runner.h"
#include "settings/frm_setup.h"

// What the benchmarks that send a request's datagram share: listener 0 of the options window on
// a free port of this machine, the wait for the request that a datagram starts, and the time of
// its first store in the FTP server's log.
namespace bench {

// Listener 0 hears 127.0.0.1 on a free port, which it returns.
inline quint16 listenOnAFreePort(FrmSetup* setup) {
    quint16 port = 0;
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
    }
    setup->TexteUDPIPSource[0]->setText(QStringLiteral("127.0.0.1"));
    setup->TexteUDPPortSource[0]->setText(QString::number(port));
    setup->CheckUDPInActif[0]->setValue(1);
    return port;
}

// The whole request may run within one pass of the event loop: it has begun once the listener
// shows the datagram, and ended once no request runs and its label is empty (a minute at most).
inline void waitForTheRequestOf(FrmSetup* setup, const QByteArray& datagram) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool shown = setup->TexteUDPDonneeRecues[0]->Text() == QString::fromLatin1(datagram);
        if (shown && !publishing::requestRunning() &&
            setup->LabelDataArrivalUDP[0]->Caption().isEmpty()) {
            return;
        }
    }
}

// The time of the first STOR the server logged at or after `since` (ms since the epoch); -1 when
// none. The server's log lines begin with their local time to the millisecond.
inline qint64 firstStoreAfter(const QString& log, qint64 since) {
    for (const QString& line : log.split(u'\n')) {
        if (!line.contains(QStringLiteral("<- STOR "))) {
            continue;
        }
        const QDateTime at =
            QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
        if (at.isValid() && at.toMSecsSinceEpoch() >= since) {
            return at.toMSecsSinceEpoch();
        }
    }
    return -1;
}

// The server's log file read whole: -1 when it cannot be read or holds no store since `since`.
inline qint64 firstStoreInLogFile(const QString& logPath, qint64 since) {
    QFile logFile(logPath);
    return logFile.open(QIODevice::ReadOnly)
               ? firstStoreAfter(QString::fromUtf8(logFile.readAll()), since)
               : -1;
}

} // namespace bench
