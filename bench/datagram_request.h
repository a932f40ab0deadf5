#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "publishing/request_runner.h"
#include "settings/frm_setup.h"

// What the benchmarks that send a request's datagram share: listener 0 of the options window on
// a free port of this machine, and the wait for the request that a datagram starts.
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

} // namespace bench
