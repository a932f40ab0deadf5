// Whom the listeners hear: datagrams of a machine outside the allowed list are neither shown nor
// handed over, and a flood of them leaves a few log lines.
#include "platform/win/clock.h"
#include "request_fixture.h"

using namespace Qt::StringLiterals;
using requesttest::RequestTest;

namespace {

class RequestSendersTest : public RequestTest {
protected:
    QStringList refusals() const {
        QStringList out;
        for (const QString& t : texts()) {
            if (t.contains(u"> Refused: sender not allowed"_s)) {
                out << t;
            }
        }
        return out;
    }
    qsizetype refusalIncidents() const {
        qsizetype n = 0;
        for (const QString& l : common::logControls().ListeIncidents.lines()) {
            n += l.contains(u"> Refused: sender not allowed"_s) ? 1 : 0;
        }
        return n;
    }
};

} // namespace

TEST_F(RequestSendersTest, AFloodFromAnotherMachineIsCountedNotServed) {
    int64_t uptime = 5000000;
    platform::win::clock::setUptimeSource([&] { return uptime; });
    load({{u"ExpediteursAutorises"_s, u"127.0.0.1/32"_s}});
    const QByteArray foreign = "<POD><EmissionId:POD00009>";
    // 127.0.0.2 plays another machine; a small gap keeps the socket's buffer from overflowing.
    std::unique_ptr<QProcess> flood = testsupport::startSendingDatagrams(
        {.port = ports[0], .source = u"127.0.0.2"_s, .gapMs = 1, .repeat = 998}, {foreign});
    // Meanwhile this machine is still served.
    pumpFor(200);
    send({"<POD><EmissionId:POD00001>"});
    ASSERT_TRUE(pumpUntil([&] { return flood->state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(QString::fromLatin1(flood->readAllStandardOutput()).contains(u"@sent 998"_s));
    settle();
    pumpFor(300);
    ASSERT_EQ(refusals().size(), 1) << refusals().join(u'\n').toStdString();
    EXPECT_EQ(refusals()[0], u"UDP: Index: 0 <From: 127.0.0.2> Refused: sender not allowed"_s);

    // The flood goes on: five seconds on, one more is only counted; ten seconds after the first
    // line, the next refusal says how many were.
    uptime += 5000;
    send({foreign}, 0, u"127.0.0.2"_s);
    pumpFor(200);
    EXPECT_EQ(refusals().size(), 1);
    uptime += 5000;
    send({foreign}, 0, u"127.0.0.2"_s);
    ASSERT_TRUE(pumpUntil([&] { return refusals().size() == 2; }));
    const QString second = refusals()[1];
    const QString prefix = u"UDP: Index: 0 <From: 127.0.0.2> Refused: sender not allowed (+"_s;
    ASSERT_TRUE(second.startsWith(prefix)) << second.toStdString();
    const int64_t counted = second.mid(prefix.size()).section(u' ', 0, 0).toLongLong();
    EXPECT_EQ(1 + counted + 1, 1000) << "every refused datagram is either logged or counted";
    EXPECT_EQ(refusalIncidents(), 1) << "only the first of the run is an incident";

    // Nothing of the other machine was shown, logged as an arrival or handed over.
    EXPECT_EQ(arrivals(0), 1);
    EXPECT_EQ(w->TexteUDPDonneeRecues[0]->Text(), u"<POD><EmissionId:POD00001>"_s);
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
}

TEST_F(RequestSendersTest, TheDefaultHearsThisMachineAndAnUnreadEntryIsLoggedOnce) {
    load({{u"ExpediteursAutorises"_s, u"127.0.0.1; 10.0.0.300 ;127.0.0.0/40"_s}});
    sendAndSettle("<POD><EmissionId:POD00001>");
    EXPECT_EQ(arrivals(0), 1);
    EXPECT_EQ(texts().count(u"UDP: ExpediteursAutorises: entry skipped: 10.0.0.300"_s), 1);
    EXPECT_EQ(texts().count(u"UDP: ExpediteursAutorises: entry skipped: 127.0.0.0/40"_s), 1);
    FrmSetup::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No key: this machine's loopback addresses are heard.
    load();
    send({"from a"});
    send({"from b"}, 0, u"127.0.0.2"_s);
    ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 3; }));
    EXPECT_TRUE(texts().contains(u"UDP: Index: 0 <From: 127.0.0.2>from b"_s));
}
