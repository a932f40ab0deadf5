// One request at a time: a busy listener refuses, other listeners wait their turn, nothing nests.
#include <csignal>

#include "common/lib_main_doevents.h"
#include "database/lib_data_btrieve.h"
#include "platform/win/session_end.h"
#include "publishing/ftp_error_flags.h"
#include "request_fixture.h"

using namespace Qt::StringLiterals;
using requesttest::RequestTest;

namespace {

const QString kFirst = u"<POD><EmissionId:POD00001>"_s;
const QString kSecond = u"<POD><EmissionId:POD00002>"_s;
const QString kThird = u"<POD><EmissionId:POD00003>"_s;

class RequestRunnerTest : public RequestTest {
protected:
    // A pipeline recorder that processes events while `scenario` runs inside the first request,
    // and notes how deep requests nest.
    void holdFirstRequestWhile(std::function<void()> scenario) {
        duringPublish = [this,
                         scenario = std::move(scenario)](const publishing::PublicationRequest&) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            if (published.size() == 1) {
                Lib_Main::DoEvents();
                scenario();
            }
            Lib_Main::DoEvents();
            --depth;
        };
    }
    qsizetype count(const QString& text) const { return texts().count(text); }

    int depth = 0;
    int maxDepth = 0;
};

} // namespace

TEST_F(RequestRunnerTest, BusyListenerRefusesAndAnotherListenerWaitsForTheEnd) {
    load();
    bool scenarioRan = false;
    holdFirstRequestWhile([&] {
        scenarioRan = true;
        EXPECT_TRUE(w->requestRunning());
        EXPECT_TRUE(publishing::requestRunning());
        // The running text again: its arrival line only.
        send({kFirst.toLatin1()});
        ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 2; }));
        EXPECT_EQ(count(u"UDP: Receipt: "_s + kFirst), 1);
        // Another text on the busy listener: refused and lost.
        send({kSecond.toLatin1()});
        ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 3; }));
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kSecond + u" But InProcess: Aborted"_s));
        // A request of listener 1: received at once, run only after this one.
        send({kThird.toLatin1()}, 1);
        ASSERT_TRUE(pumpUntil([&] { return arrivals(1) == 1; }));
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kThird));
        pumpFor(200);
        EXPECT_EQ(published.size(), 1U) << "listener 1's request waits";
    });
    send({kFirst.toLatin1()});
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 2; }));
    settle();
    EXPECT_TRUE(scenarioRan);
    ASSERT_EQ(published.size(), 2U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
    EXPECT_EQ(published[1].showCode, u"POD00003"_s);
    EXPECT_EQ(maxDepth, 1) << "no request ran inside another";
    EXPECT_EQ(count(u"UDP: Receipt: "_s + kSecond), 0) << "refused before its receipt";
    for (HiddenLabel* label : w->LabelDataArrivalUDP) {
        EXPECT_EQ(label->Caption(), QString());
    }
    EXPECT_FALSE(w->requestRunning());
    EXPECT_FALSE(publishing::requestRunning());
    // Both listeners are idle again: a new request of listener 0 runs.
    sendAndSettle(kSecond.toLatin1());
    ASSERT_EQ(published.size(), 3U);
    EXPECT_EQ(published[2].showCode, u"POD00002"_s);
}

TEST_F(RequestRunnerTest, PublishButtonsRequestsEachRunAndAnEmptyIdleLabelLogsNothing) {
    load();
    HiddenLabel* label = w->LabelDataArrivalUDP[0];
    // As the show page's "Publier" writes its request: the empty text, then the request.
    for (int i = 0; i < 2; ++i) {
        label->setCaption(QString());
        label->setCaption(kFirst);
        settle();
    }
    ASSERT_EQ(published.size(), 2U);

    // An empty caption on an idle listener: the FTP flags cleared, nothing logged.
    Lib_Public::PbBErrorUploadFTP = true;
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = true;
    label->restoreCaption(u"left over"_s);
    const qsizetype before = texts().size();
    label->setCaption(QString());
    EXPECT_EQ(texts().size(), before);
    EXPECT_FALSE(Lib_Public::PbBErrorUploadFTP);
    EXPECT_FALSE(Lib_Public::PbBErrorSetCurrentDirectoryFTP);
    EXPECT_FALSE(w->requestRunning());
}

TEST_F(RequestRunnerTest, RequestsHeldThroughTheStartUpTakeTheSameRoad) {
    load({}, false);
    w->LabelDataArrivalUDP[0]->setCaption(kFirst);
    w->LabelDataArrivalUDP[0]->setCaption(QString());
    w->LabelDataArrivalUDP[0]->setCaption(kSecond);
    w->LabelDataArrivalUDP[1]->setCaption(kThird);
    pumpFor(100);
    EXPECT_TRUE(published.empty()) << "held until the start-up ends";
    EXPECT_EQ(count(u"UDP: Receipt: "_s + kFirst), 0);
    w->endOfStartup();
    EXPECT_TRUE(published.empty()) << "run from the event loop, not inside the start-up";
    EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kSecond + u" But InProcess: Aborted"_s));
    settle();
    ASSERT_EQ(published.size(), 2U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
    EXPECT_EQ(published[1].showCode, u"POD00003"_s);
}

// A person's box that waits inside a save's transaction (a lock's "Retry" box, say) runs the event
// loop: a request started from it would write into that transaction, undone with the save.
TEST_F(RequestRunnerTest, ARequestWaitsForAnOpenTransactionOfTheRecordFilesToEnd) {
    load();
    Lib_Data_BTRieve::PbBBtrTransaction = true;
    send({kFirst.toLatin1()});
    ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 1; }));
    EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kFirst)) << "received at once";
    pumpFor(200);
    EXPECT_TRUE(published.empty()) << "not run inside the transaction";
    Lib_Data_BTRieve::PbBBtrTransaction = false;
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
}

TEST_F(RequestRunnerTest, SessionEndDropsWaitingRequestsWithTheirLine) {
    load();
    holdFirstRequestWhile([&] {
        w->LabelDataArrivalUDP[1]->setCaption(kThird);
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kThird));
        platform::win::SessionEnd::requestEnd(SIGTERM);
    });
    w->LabelDataArrivalUDP[0]->setCaption(kFirst);
    pumpFor(300);
    EXPECT_EQ(published.size(), 1U);
    EXPECT_TRUE(
        dayFileTexts().contains(u"UDP: Receipt: "_s + kThird + u" But Shutdown: Aborted"_s));
    platform::win::SessionEnd::resetForTests();
}
