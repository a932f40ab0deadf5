// The publication among the rest of the program: the records other code writes meanwhile, the
// feed views held off the feed record, and the episode scan's failed reads.
#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "feed/flux.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_champs.h"
#include "pipeline_fixture.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/text_box.h"
#include "publishing/feed_record_hold.h"
#include "records/frm_detail_donnees.h"
#include "scripted_engine.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using pipelinetest::kSong;
using pipelinetest::kTrack;
using pipelinetest::kUpload;
using pipelinetest::ShowRow;
using A = Lib_Data_BTRieve::TBtrBuf044;

namespace {

// Publishes while something else happens in the program, arranged by a one-shot timer that fires
// during a slowed conversion or by an engine that forces read errors. Two shows with different FTP
// servers are stored, so a feed record filled from the wrong show is visible in the hand-off. A
// test arms its timer before calling publish, because the request runs its conversion inside that
// call; afterwards it checks the records, hand-offs, log or boxes.
class PipelineWorldTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
        ShowRow own;
        own.ftpServer = u"ftp.own.example"_s;
        ASSERT_NO_FATAL_FAILURE(putShow(own));
        ShowRow other;
        other.id = u"POD00002"_s;
        other.ftpServer = u"ftp.other.example"_s;
        ASSERT_NO_FATAL_FAILURE(putShow(other));
    }
    // A track episode of the first show, its conversion slowed down.
    void slowTrackEpisode() {
        ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
        EpisodeRow e;
        e.id = u"ART00001"_s;
        e.song = kSong;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
        // The tests using this fire their timers after 500 ms and need the converter still running
        // then, hence the delay of 1500.
        ASSERT_NO_FATAL_FAILURE(useConverter(slowedStandIn(1500)));
    }
};

TEST_F(PipelineWorldTest, ARecordSavedDuringTheConversionKeepsItsOwnFields) {
    ASSERT_NO_FATAL_FAILURE(slowTrackEpisode());
    EpisodeRow other;
    other.id = u"ART00002"_s;
    other.show = u"POD00002"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(other));
    bool saved = false;
    // While the converter runs, another episode is read and saved: the buffer and the file
    // position then belong to it.
    QTimer::singleShot(500, [&] {
        updateField(44, u"ART00002"_s, A::Libelle, u"Titre changé"_s);
        saved = true;
    });

    publish(trackRequest(kSong, kTrack));

    // Without this, some checks below could pass although the other episode was not saved during
    // the request.
    ASSERT_TRUE(saved);
    // The name is built from show code, episode code and publication date, so the sound can be
    // tied to ART00001 and not to the episode saved meanwhile.
    const QString sound = kUpload + u"POD00001_ART00001_20261213.mp3"_s;
    EXPECT_EQ(field(44, u"ART00001"_s, A::FichierLocal).trimmed(), sound);
    EXPECT_EQ(field(44, u"ART00001"_s, A::Libelle).trimmed(), u"Épisode"_s);
    EXPECT_EQ(field(44, u"ART00002"_s, A::Libelle).trimmed(), u"Titre changé"_s);
    EXPECT_EQ(field(44, u"ART00002"_s, A::FichierLocal).trimmed(), QString());
    EXPECT_EQ(field(44, u"ART00002"_s, A::DateAPublier).trimmed(), QString());
}

TEST_F(PipelineWorldTest, TheFeedViewsWaitWhileARequestHoldsTheFeedRecord) {
    ASSERT_NO_FATAL_FAILURE(slowTrackEpisode());
    // One command disabled before: it stays so afterwards.
    main->Mnu10Flux->setEnabled(false);
    main->Mnu10ContenuFlux->setEnabled(true);
    main->CommandVisualiser->setEnabled(true);
    // The page names the other show: a feed view that went ahead would load POD00002 over the feed
    // record the request is using.
    main->TexteEmission[emission::texte::Code]->setText(u"POD00002"_s);
    QStringList loads;
    const FrmDetailDonnees::TransfertFile2StructureObserver::Guard watch(
        [&](int16_t, const QString& show, const QString&) { loads << show; });
    // The starting values are the opposite of what is expected, so a timer that did not fire fails
    // the checks.
    struct During {
        bool held = false;
        bool menuEnabled = true;
        bool buttonEnabled = true;
        QString feedShow;
    } during;
    QTimer::singleShot(500, [&] {
        during.held = publishing::feedRecordHeld();
        during.menuEnabled = main->Mnu10ContenuFlux->isEnabled();
        during.buttonEnabled = main->CommandVisualiser->isEnabled();
        // The handlers are called directly, which bypasses the disabled controls and shows that
        // the handlers themselves do nothing while the record is held.
        main->CommandVisualiser_Click();
        main->Mnu10ContenuFlux_Click();
        during.feedShow = PbTFlux.IdEmission;
    });

    publish(trackRequest(kSong, kTrack));

    EXPECT_TRUE(during.held);
    EXPECT_FALSE(during.menuEnabled);
    EXPECT_FALSE(during.buttonEnabled);
    EXPECT_EQ(during.feedShow, u"POD00001"_s);
    EXPECT_EQ(loads, QStringList{u"POD00001"_s}) << "the page's show was never loaded";
    ASSERT_EQ(handOffs.size(), 1u);
    EXPECT_EQ(handOffs[0].feedShow, u"POD00001"_s);
    EXPECT_EQ(handOffs[0].ftpServer, u"ftp.own.example"_s);
    EXPECT_FALSE(publishing::feedRecordHeld());
    // The end of the hold gives back each command's earlier state instead of enabling them all:
    // this one was off before the request.
    EXPECT_FALSE(main->Mnu10Flux->isEnabled());
    EXPECT_TRUE(main->Mnu10ContenuFlux->isEnabled());
    EXPECT_TRUE(main->CommandVisualiser->isEnabled());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PipelineWorldTest, AProgramEndAskedDuringTheConversionStopsTheRequest) {
    ASSERT_NO_FATAL_FAILURE(slowTrackEpisode());
    const QByteArray showBefore = image(43, u"POD00001"_s);
    const QByteArray episodeBefore = image(44, u"ART00001"_s);
    bool asked = false;
    // The unload waits for the running request; the request sees it at its next step.
    QTimer::singleShot(500, [&] {
        main->Unload(1);
        asked = main->unloadRequested();
    });

    publish(trackRequest(kSong, kTrack));

    ASSERT_TRUE(asked);
    EXPECT_TRUE(handOffs.empty());
    EXPECT_TRUE(image(43, u"POD00001"_s) == showBefore);
    // The conversion ran to its end: the episode keeps its new, whole sound, not its stamp.
    const auto stampOnly = [](const QByteArray& episode) {
        // These six fields are the ones a finished conversion fills; the stamp fields stay in the
        // comparison, so a stamp left behind would show as a difference.
        return pipelinetest::withoutFields(episode,
                                           {A::FichierLocal, A::IdxType, A::FormatSon,
                                            A::FrequenceSon, A::BitRate, A::TailleFichierSon});
    };
    EXPECT_TRUE(stampOnly(image(44, u"ART00001"_s)) == stampOnly(episodeBefore));
    EXPECT_EQ(field(44, u"ART00001"_s, A::DateAPublier), QString(8, u' '));
    EXPECT_TRUE(logTexts().contains(u"UDP: Not published: stamp put back: ART00001"_s));
}

TEST_F(PipelineWorldTest, AFailedScanReadIsReportedOnceAndItsBufferNotExamined) {
    setOption(1, false);
    EpisodeRow refused;
    refused.id = u"ART00001"_s;
    refused.publish = u"N"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(refused));
    EpisodeRow next;
    next.id = u"ART00002"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(next));
    // Examining ART00001 logs this line, because its Publier is N. Examining the same buffer again
    // after a failed read would log it a second time.
    const QString refusal = u"UDP: EmissionId: POD00001 |Article: ART00001 |Publier: N"_s;
    struct Case {
        const char* name;
        int failures;
        bool published;
    };
    // With one failure the scan refuses ART00001, fails once, reads again and hands off ART00002.
    // With two, the second failure in a row ends the request before ART00002 is handed off.
    for (const Case c : {Case{"one failure: the scan goes on", 1, true},
                         Case{"two in a row: the request ends", 2, false}}) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        handOffs.clear();
        clearLog();
        // Declared before the engine because the engine's lambda refers to it: locals are
        // destroyed in reverse order, so the engine goes first.
        int forced = 0;
        testsupport::ForcingEngine engine;
        engine.force = [&](const testsupport::EngineCall& call) -> std::optional<int16_t> {
            // Failures are limited to GetNext on key 0, and the counter stops them after
            // c.failures; an empty result means that the call is not forced.
            if (call.operation == platform::btrieve::op::GetNext && call.keyNumber == 0 &&
                forced < c.failures) {
                ++forced;
                return platform::btrieve::status::IoError;
            }
            return std::nullopt;
        };
        engine.install();

        publish(showRequest(u"POD00001"_s));

        EXPECT_EQ(forced, c.failures);
        EXPECT_EQ(boxes.size(), c.failures) << "one report per failed read";
        EXPECT_EQ(logTexts().count(refusal), 1) << "the failed read's buffer is not examined";
        EXPECT_EQ(handOffs.size(), c.published ? 1u : 0u);
    }
}

} // namespace
