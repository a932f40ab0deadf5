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
    const qint64 dropsBefore = testsupport::udpSocketCounts(ports[0]).drops;
    ASSERT_GE(dropsBefore, 0) << "the listener's socket is not in /proc/net/udp";
    // 127.0.0.2 plays another machine. The flood waits while the listener has 64 KB unread, so
    // a busy machine slows it down instead of losing datagrams to the socket's full buffer;
    // what the kernel still drops, it counts, and the counts below allow for it.
    std::unique_ptr<QProcess> flood = testsupport::startSendingDatagrams(
        {.port = ports[0], .source = u"127.0.0.2"_s, .repeat = 998, .pacedBelowBytes = 65536},
        {foreign});
    // Meanwhile this machine is still served: the flood has begun when its first refusal shows.
    ASSERT_TRUE(pumpUntil([&] { return !refusals().isEmpty(); }, 30000));
    send({"<POD><EmissionId:POD00001>"});
    ASSERT_TRUE(pumpUntil([&] { return flood->state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(QString::fromLatin1(flood->readAllStandardOutput()).contains(u"@sent 998"_s));
    ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 1; }, 30000))
        << "this machine's request was never heard";
    readEverything();
    ASSERT_EQ(refusals().size(), 1) << refusals().join(u'\n').toStdString();
    EXPECT_EQ(refusals()[0], u"UDP: Index: 0 <From: 127.0.0.2> Refused: sender not allowed"_s);

    // The flood goes on: five seconds on, one more is only counted; ten seconds after the first
    // line, the next refusal says how many were.
    uptime += 5000;
    send({foreign}, 0, u"127.0.0.2"_s);
    readEverything();
    EXPECT_EQ(refusals().size(), 1);
    uptime += 5000;
    send({foreign}, 0, u"127.0.0.2"_s);
    ASSERT_TRUE(pumpUntil([&] { return refusals().size() == 2; }, 30000));
    const QString second = refusals()[1];
    const QString prefix = u"UDP: Index: 0 <From: 127.0.0.2> Refused: sender not allowed (+"_s;
    ASSERT_TRUE(second.startsWith(prefix)) << second.toStdString();
    const int64_t counted = second.mid(prefix.size()).section(u' ', 0, 0).toLongLong();
    // This machine's one request was heard, so whatever the kernel dropped was the flood's.
    const qint64 dropped = testsupport::udpSocketCounts(ports[0]).drops - dropsBefore;
    EXPECT_EQ(1 + counted + 1, 1000 - dropped)
        << "every refused datagram that reached the listener is either logged or counted ("
        << dropped << " dropped by the kernel)";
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
