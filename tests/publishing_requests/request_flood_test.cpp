// What a listener stands: bursts sent with no pause leave it hearing and its queue empty, and the
// largest datagrams leave the day file a few lines each.
#include <QFileInfo>
#include <QSocketNotifier>

#include "publishing/log_safe_text.h"
#include "request_fixture.h"

using namespace Qt::StringLiterals;
using requesttest::RequestTest;

namespace {

class RequestFloodTest : public RequestTest {
protected:
    // Sends `marker` from this machine until the listener shows it. A burst may have left the
    // socket's buffer full, and the kernel drops what comes then: once the burst's sender has
    // ended, a drop the kernel counts after the marker was sent can only be the marker's, and
    // only then is it sent again.
    bool markerHeard(const QByteArray& marker) {
        const auto shown = [&] {
            return w->TexteUDPDonneeRecues[0]->Text() == QString::fromLatin1(marker);
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            const qint64 drops = testsupport::udpSocketCounts(ports[0]).drops;
            send({marker});
            pumpUntil(
                [&] { return shown() || testsupport::udpSocketCounts(ports[0]).drops > drops; },
                30000);
            if (shown()) {
                return true;
            }
            if (testsupport::udpSocketCounts(ports[0]).drops == drops) {
                return false;
            }
        }
        return false;
    }

    qint64 dayFileBytes() const {
        qint64 n = 0;
        const QString folder = Lib_Public::PbSDossierLog.isEmpty() ? settingstest::kLogFolder
                                                                   : Lib_Public::PbSDossierLog;
        QDirIterator it(site.native(folder), {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            n += QFileInfo(it.next()).size();
        }
        return n;
    }
};

} // namespace

TEST_F(RequestFloodTest, EveryBurstIsFollowedByAHeardMarkerAndAnEmptyQueue) {
    // 127.0.0.2 plays a machine that is not allowed.
    load({{u"ExpediteursAutorises"_s, u"127.0.0.1/32"_s}});
    struct Case {
        const char* name;
        QString source;
    };
    const Case cases[] = {
        {"allowed sender", u"127.0.0.1"_s},
        {"refused sender", u"127.0.0.2"_s},
    };
    constexpr int kBursts = 3;
    constexpr int kBurstSize = 1000;
    QList<QByteArray> markers;
    for (const Case& c : cases) {
        for (int burst = 0; burst < kBursts; ++burst) {
            SCOPED_TRACE(std::string(c.name) + " burst " + std::to_string(burst));
            // Read while it comes, as a listener meets an on-air system gone wrong.
            std::unique_ptr<QProcess> sender = testsupport::startSendingDatagrams(
                {.port = ports[0], .source = c.source, .repeat = kBurstSize}, {"burst"});
            ASSERT_TRUE(pumpUntil([&] { return sender->state() == QProcess::NotRunning; }, 30000));
            ASSERT_TRUE(QString::fromLatin1(sender->readAllStandardOutput())
                            .contains(u"@sent %1"_s.arg(kBurstSize)));
            markers << "marker " + QByteArray::number(markers.size());
            ASSERT_TRUE(markerHeard(markers.last())) << "the listener went deaf";
            readEverything();
            EXPECT_FALSE(w->SocketUDP[0]->hasPendingDatagrams()) << "datagrams left unread";
        }
    }
    settle();
    const QStringList t = texts();
    for (const QByteArray& m : markers) {
        EXPECT_TRUE(t.contains(u"UDP: Index: 0 <From: 127.0.0.1>"_s + QString::fromLatin1(m)))
            << m.constData();
    }
    // The other listener was never disturbed.
    sendAndSettle("listener 1", 1);
    EXPECT_EQ(arrivals(1), 1);
}

TEST_F(RequestFloodTest, AReadinessThatFindsTheQueueEmptyLeavesTheListenerHearing) {
    load();
    // The event loop's word that the socket is readable, handed over after its queue was emptied
    // (as when a handler that ran first in the same turn read it): Qt raises readyRead with
    // nothing to read, and watches the socket again only after a read.
    int notifiers = 0;
    for (QSocketNotifier* n : w->SocketUDP[0]->findChildren<QSocketNotifier*>()) {
        if (n->type() == QSocketNotifier::Read && n->isEnabled()) {
            QEvent readable(QEvent::SockAct);
            QCoreApplication::sendEvent(n, &readable);
            ++notifiers;
        }
    }
    ASSERT_EQ(notifiers, 1);
    for (const QByteArray text : {"first after it", "second after it"}) {
        SCOPED_TRACE(text.constData());
        send({text});
        EXPECT_TRUE(pumpUntil(
            [&] { return w->TexteUDPDonneeRecues[0]->Text() == QString::fromLatin1(text); },
            30000));
    }
    EXPECT_FALSE(w->SocketUDP[0]->hasPendingDatagrams());
}

TEST_F(RequestFloodTest, TheLargestDatagramsAddAFewLinesEachToTheDayFile) {
    load();
    settle();
    const qint64 before = dayFileBytes();
    constexpr int kDatagrams = 100;
    constexpr qsizetype kLargest = 65507;
    // Each one's arrival line and receipt entry: a cut text of 256 characters, its length, the
    // frames and times (about 1,300 bytes); whole, they were four lines of 65,507.
    constexpr qint64 kBytesPerDatagram = 2000;
    // Read while they come: the system's buffer holds only a couple of this size, so the sender
    // waits until the listener has read the last one. What the kernel still drops is sent again
    // once everything sent before was read.
    for (int round = 0; round < 5 && arrivals(0) < kDatagrams - 1; ++round) {
        const qsizetype arrivedBefore = arrivals(0);
        const qint64 dropsBefore = testsupport::udpSocketCounts(ports[0]).drops;
        const int missing = kDatagrams - 1 - static_cast<int>(arrivedBefore);
        std::unique_ptr<QProcess> sender = testsupport::startSendingDatagrams(
            {.port = ports[0], .repeat = missing, .pacedBelowBytes = 1},
            {QByteArray(kLargest, 'A')});
        ASSERT_TRUE(pumpUntil([&] { return sender->state() == QProcess::NotRunning; }, 60000));
        // The listener reads datagrams ahead of handling them: every one the kernel delivered
        // is handled before the next round counts what is missing.
        const qint64 dropped = testsupport::udpSocketCounts(ports[0]).drops - dropsBefore;
        ASSERT_TRUE(
            pumpUntil([&] { return arrivals(0) >= arrivedBefore + missing - dropped; }, 30000))
            << arrivals(0) - arrivedBefore << " handled of " << missing - dropped << " delivered";
        readEverything();
    }
    ASSERT_EQ(arrivals(0), kDatagrams - 1);
    // The last one is a request whose show code lies past the part that the log shows.
    QByteArray request = "<POD>";
    const QByteArray tag = "<EmissionId:POD00042>";
    request += QByteArray(kLargest - request.size() - tag.size(), ' ') + tag;
    ASSERT_EQ(request.size(), kLargest);
    sendAndSettle(request);
    ASSERT_EQ(arrivals(0), kDatagrams);
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0].showCode, u"POD00042"_s) << "the request reads the whole text";
    const qint64 grown = dayFileBytes() - before;
    RecordProperty("day_file_growth_bytes", static_cast<int>(grown));
    EXPECT_LT(grown, kDatagrams * kBytesPerDatagram);
    EXPECT_TRUE(framed(u"UDP: Receipt: "_s + QString(publishing::kLoggedTextChars, u'A') +
                       u"... (65507 characters)"_s));
}
