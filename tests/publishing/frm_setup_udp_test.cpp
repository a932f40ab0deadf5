/*
 * Checks how the setup window opens, refuses and saves its UDP listeners, mostly with real sockets
 * on the loopback address. Where a test needs settings, it writes them before calling
 * FrmSetup::instance(), because the window reads them and binds its sockets while it is being
 * built. The outcome is read back from the window's sockets and boxes, the shared incident list,
 * the saved ini values and a trial bind of the same port from outside. The last two tests bind
 * nothing themselves: one checks the names given to error numbers, the other when caption changes
 * are received.
 */
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "../settings/frm_setup_fixture.h"
#include "common/frm_msg.h"
#include "common/lib_main_systeme.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "udp_sender.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;

namespace {

// A UDP port of 127.0.0.1 that nothing holds now.

bool canBind(const QString& address, quint16 port) {
    // The trial socket closes on return, so asking does not keep the port. DontShareAddress makes
    // the bind fail while another socket holds the port; false can also mean that the address
    // itself cannot be bound.
    QUdpSocket s;
    return s.bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress);
}

class FrmSetupUdpTest : public FrmSetupTest {
protected:
    // Must run before FrmSetup::instance(). Row 0 is always written as active, and the port is a
    // text so that a case can store one that is no valid number, such as "9x".
    void writeListener(const QString& address, const QString& port) const {
        writeSettings(
            {{u"UDP_IN"_s, {{u"IP_0"_s, address}, {u"Port_0"_s, port}, {u"Actif_0"_s, u"1"_s}}}});
    }

    // The list belongs to the shared log controls, not to the window, so its lines outlive a
    // window until Clear() is called.
    QStringList incidents() const { return common::logControls().ListeIncidents.lines(); }
};

} // namespace

TEST_F(FrmSetupUdpTest, ActiveListenerIsBoundWhileTheSettingsAreRead) {
    const quint16 port = testsupport::freeUdpPort();
    writeListener(u"127.0.0.1"_s, QString::number(port));
    // The probe tells the start-up steps apart by the splash label, so the splash and its flag are
    // ready before FrmSetup is built.
    FrmMsg::instance();
    Lib_Public::PbBMsgInitAffiche = true;
    // Whether the port is held, seen at each splash step.
    QStringList heldAt;
    QTimer probe;
    // A zero interval fires whenever the event loop has nothing else pending, so the probe sees
    // those steps at which the start-up lets events run.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QString step = FrmMsg::instance()->LabelMsgInit->text();
        // The probe's own bind has ended before this handler returns, so on this single thread it
        // cannot collide with the window's bind. Each step is noted once, however often the timer
        // fires during it.
        if (!canBind(u"127.0.0.1"_s, port) && !heldAt.contains(step)) {
            heldAt << step;
        }
    });
    probe.start();
    FrmSetup* w = FrmSetup::instance();
    probe.stop();
    // Together these two lines place the bind: the port is still free at the "Settings" step and
    // held by the "SettingsInternet" step.
    EXPECT_FALSE(heldAt.contains(u"Feedmill: Setup: Init: Settings"_s));
    EXPECT_TRUE(heldAt.contains(u"Feedmill: Setup: Init: SettingsInternet"_s));
    EXPECT_FALSE(canBind(u"127.0.0.1"_s, port));
    EXPECT_EQ(w->SocketUDP[0]->state(), QAbstractSocket::BoundState);
    // A ticked row locks its address and port; row 1, which is not active, stays editable.
    EXPECT_FALSE(w->TexteUDPIPSource[0]->isEnabled());
    EXPECT_FALSE(w->TexteUDPPortSource[0]->isEnabled());
    EXPECT_TRUE(w->TexteUDPIPSource[1]->isEnabled());
    // Ticking the box from the stored settings must not count as a change by the user.
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
    EXPECT_TRUE(incidents().isEmpty()) << incidents().join(u'\n').toStdString();

    // Unticked: closed, boxes editable again, the settings marked.
    w->CheckUDPInActif[0]->setValue(0);
    EXPECT_TRUE(canBind(u"127.0.0.1"_s, port));
    EXPECT_TRUE(w->TexteUDPPortSource[0]->isEnabled());
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
}

TEST_F(FrmSetupUdpTest, FailedBindLogsTheErrorsNameAndBindsNothing) {
    const quint16 port = testsupport::freeUdpPort();
    // Stays in scope for the whole loop, so the first case finds its port taken.
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress));
    const QString p = QString::number(port);
    struct Case {
        QString address;
        QString port;
        const char* name;
    };
    // Three kinds of failure: a port already held, an address this computer cannot bind (a foreign
    // one, or a text that is no address, as 256 exceeds a byte), and a port text that is out of
    // range or not a number. All but the first and the bad ports use a fresh free port, so that
    // the address alone is at fault.
    const Case cases[] = {
        {u"127.0.0.1"_s, p, "AddressInUse"},
        {u"203.0.113.1"_s, QString::number(testsupport::freeUdpPort()), "AddressNotAvailable"},
        {u"abc"_s, QString::number(testsupport::freeUdpPort()), "AddressNotAvailable"},
        {u"192.168.1.256"_s, QString::number(testsupport::freeUdpPort()), "AddressNotAvailable"},
        {u"127.0.0.1"_s, u"70000"_s, "InvalidPropertyValue"},
        {u"127.0.0.1"_s, u"9x"_s, "InvalidPropertyValue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + ":" + c.port.toStdString());
        // Without this, the lines of earlier cases would break the count of one.
        common::logControls().ListeIncidents.Clear();
        writeListener(c.address, c.port);
        FrmSetup* w = FrmSetup::instance();
        const QString expected = u"Err: "_s + QLatin1String(c.name) + u": "_s + c.address + u":"_s +
                                 c.port + u" |Idx: 0 |FrmSetup:CheckUDPInActif_Click"_s;
        ASSERT_EQ(incidents().size(), 1) << incidents().join(u'\n').toStdString();
        EXPECT_TRUE(incidents()[0].endsWith(expected)) << incidents()[0].toStdString();
        EXPECT_NE(w->SocketUDP[0]->state(), QAbstractSocket::BoundState);
        EXPECT_FALSE(w->TexteUDPIPSource[0]->isEnabled()) << "disabled as after a bind";
        EXPECT_EQ(w->CheckUDPInActif[0]->Value(), 1);
        // The next instance() must read the next case's settings, so this window goes now. No
        // event loop runs between the cases, hence deferred deletions are carried out by hand.
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // 70000 would wrap to 4464 as a 16-bit port: nothing took it.
    EXPECT_TRUE(canBind(u"127.0.0.1"_s, 4464));
}

TEST_F(FrmSetupUdpTest, AnyAddressShowsTheComputersAndSavesAsRead) {
    const quint16 port = testsupport::freeUdpPort();
    writeSettings({{u"UDP_IN"_s,
                    {{u"IP_0"_s, u"0.0.0.0"_s},
                     {u"Port_0"_s, QString::number(port)},
                     {u"Actif_0"_s, u"1"_s},
                     {u"IP_1"_s, QString()},
                     {u"IP_2"_s, u"127.0.0.1"_s}}}});
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->TexteComputerName->Text(), Lib_Main::ComputerName());
    EXPECT_EQ(w->TexteAdresseIP->Text(), settingstest::kComputerAddress);
    EXPECT_EQ(common::logControls().TexteAdresseIP, settingstest::kComputerAddress);
    // Both the any-address in row 0 and the empty address in row 1 are shown as the computer's
    // address; row 2 has an address of its own and keeps it.
    EXPECT_EQ(w->TexteUDPIPSource[0]->Text(), settingstest::kComputerAddress);
    EXPECT_EQ(w->TexteUDPIPSource[1]->Text(), settingstest::kComputerAddress);
    EXPECT_EQ(w->TexteUDPIPSource[2]->Text(), u"127.0.0.1"_s);
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral) << "the address box has no change handler";
    // Bound to every local address, as read.
    EXPECT_FALSE(canBind(u"127.0.0.1"_s, port));

    w->TexteUDPIPSource[3]->setText(u"10.1.2.3"_s);
    w->SaveSettings();
    // Rows 0 to 2 were not edited, so they are saved with the stored text and not the shown one:
    // row 0 shows the computer's address but stays 0.0.0.0. Row 3 was typed and is saved as typed.
    EXPECT_EQ(ini(u"UDP_IN"_s, u"IP_0"_s), u"0.0.0.0"_s);
    EXPECT_EQ(ini(u"UDP_IN"_s, u"IP_1"_s), QString());
    EXPECT_EQ(ini(u"UDP_IN"_s, u"IP_2"_s), u"127.0.0.1"_s);
    EXPECT_EQ(ini(u"UDP_IN"_s, u"IP_3"_s), u"10.1.2.3"_s);

    // A typed address is saved as typed, even the computer's own.
    w->CheckUDPInActif[1]->setValue(0);
    // The box already shows the computer's address, so another text goes in first to make the
    // second one a real change.
    w->TexteUDPIPSource[1]->setText(u"10.9.9.9"_s);
    w->TexteUDPIPSource[1]->setText(settingstest::kComputerAddress);
    w->SaveSettings();
    EXPECT_EQ(ini(u"UDP_IN"_s, u"IP_1"_s), settingstest::kComputerAddress);
}

TEST_F(FrmSetupUdpTest, NoInterfaceLeavesTheBoxes) {
    // With only a loopback interface reported, no interface offers an address to show and the host
    // look-up has to supply it.
    platform::win::setInterfaceAddressSource([] {
        return QList<platform::win::InterfaceAddress>{
            {.address = u"127.0.0.1"_s, .ipv4 = true, .up = true, .loopback = true}};
    });
    FrmSetup* w = FrmSetup::instance();
    // The host look-up answers; Debian maps the name to a loopback address.
    EXPECT_FALSE(w->TexteAdresseIP->Text().isEmpty());
    // The address depends on the machine, so the test only asks that the box and the computer's
    // address agree.
    EXPECT_EQ(w->TexteUDPIPSource[0]->Text(), w->TexteAdresseIP->Text());
}

TEST_F(FrmSetupUdpTest, ErrorNames) {
    // Two numbers may share a name, as 10014 and 40014 do. A number without a name, 0 included,
    // gives an empty text.
    const struct {
        int32_t number;
        const char* name;
    } cases[] = {{10048, "AddressInUse"},
                 {10049, "AddressNotAvailable"},
                 {10014, "InvalidArgument"},
                 {40014, "InvalidArgument"},
                 {380, "InvalidPropertyValue"},
                 {40026, "WrongProtocol"},
                 {10036, ""},
                 {10013, ""},
                 {40019, ""},
                 {0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(FrmSetup::LibSockectErr(c.number), QLatin1String(c.name)) << c.number;
    }
}

// A text that comes during the start-up is received at once, as later ones are (its receipt says
// so); its request waits in the runner until the start-up ends
// (RequestRunnerTest.RequestsHeldThroughTheStartUpTakeTheSameRoad).
TEST_F(FrmSetupUdpTest, ChangesDuringTheStartUpAreReceivedAtOnce) {
    // The observer is in place before the window is built, so a change made by the start-up itself
    // would show up here too.
    std::vector<std::pair<int16_t, QString>> runs;
    LabelDataArrivalObserver::Guard observer(
        [&](int16_t index, const QString& caption) { runs.emplace_back(index, caption); });
    FrmSetup* w = FrmSetup::instance();
    w->LabelDataArrivalUDP[0]->setCaption(u"<POD>"_s);
    w->LabelDataArrivalUDP[0]->setCaption(QString());
    w->LabelDataArrivalUDP[0]->setCaption(u"<POD><EmissionId:POD00001>"_s);
    const std::vector<std::pair<int16_t, QString>> expected{
        {0, u"<POD>"_s}, {0, QString()}, {0, u"<POD><EmissionId:POD00001>"_s}};
    EXPECT_EQ(runs, expected);
    // Ending the start-up must add no run to the three already recorded.
    w->endOfStartup();
    EXPECT_EQ(runs, expected) << "nothing replayed";

    // From then on each real change runs at once, the empty text included.
    runs.clear();
    // Three calls give two runs: the second "x" equals the caption already there and is no change.
    w->LabelDataArrivalUDP[2]->setCaption(u"x"_s);
    w->LabelDataArrivalUDP[2]->setCaption(u"x"_s);
    w->LabelDataArrivalUDP[2]->setCaption(QString());
    EXPECT_EQ(runs, (std::vector<std::pair<int16_t, QString>>{{2, u"x"_s}, {2, QString()}}));
}
