// A publication whose process ends during the conversion: killed, its stamps come back at the
// next start; ended by the session, it stops the converter, gives its stamps back and ends at
// once. The publication runs in a child process, this test binary run again.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <csignal>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "outside_tool.h"
#include "pipeline_fixture.h"
#include "platform/win/session_end.h"
#include "publishing/frm_setup_publishing.h"
#include "publishing/interrupted_publication.h"
#include "publishing/owed_deletions.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using pipelinetest::kSong;
using pipelinetest::kTrack;
using pipelinetest::kUpload;

namespace {

const QString kSound = u"C:\\Upload\\POD00001_ART00001_20261213.mp3"_s;
// The converter's wait before it starts: far longer than any stop of a publication.
constexpr int kConverterDelayMs = 60000;

class PipelineInterruptedTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(putStampedShow());
        EpisodeRow e;
        e.id = u"ART00001"_s;
        e.song = kSong;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
        ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
        showBefore = image(43, u"POD00001"_s);
        episodeBefore = image(44, u"ART00001"_s);
    }

    // The publication in a child, told to say when its converter runs.
    std::unique_ptr<testsupport::TestChild> startChild() {
        auto child = std::make_unique<testsupport::TestChild>(
            u"PipelineInterruptedChild.Publish"_s,
            QList<std::pair<QString, QString>>{{u"FEEDMILL_PIPELINE_PARENT_SITE"_s, site.root()},
                                               {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}});
        EXPECT_EQ(child->next(), "converting");
        return child;
    }

    bool sectionLeft() const {
        QFile f(native(pipelinetest::kSettings + u"TK7_Feedmill_Publication.Ini"_s));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("[Publication]");
    }

    // The sound path holds no file or a whole sound.
    void expectNoHalfSound() {
        if (!fileThere(kSound)) {
            return;
        }
        const testsupport::ToolRun r = testsupport::runToolApart(
            u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                           u"csv=p=0"_s, native(kSound)});
        EXPECT_NEAR(r.out.trimmed().toDouble(), 2.0, 0.1);
    }

    // The working copy of the stopped publication is left to the next start, which deletes it.
    void expectCopyDeletedAtTheNextStart() {
        const QString copy = kUpload + u"TK000001.mp2"_s;
        EXPECT_TRUE(fileThere(copy));
        EXPECT_TRUE(publishing::owesDeletion(copy));
        site.writeFile(kUpload + u"TK000002.mp2"_s, "another working file");
        setup->endOfStartup();
        EXPECT_FALSE(fileThere(copy));
        EXPECT_TRUE(publishing::owedDeletions().isEmpty());
        EXPECT_EQ(site.readFile(kUpload + u"TK000002.mp2"_s), "another working file");
    }

    QByteArray showBefore;
    QByteArray episodeBefore;
};

// Runs only as the child of the tests below: publishes with a converter that takes its time.
class PipelineInterruptedChild : public pipelinetest::PipelineTest {};

TEST_F(PipelineInterruptedChild, Publish) {
    if (pipelinetest::childOfSite().isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::win::SessionEnd::install();
    ASSERT_NO_FATAL_FAILURE(useConverter(slowedStandIn(kConverterDelayMs)));
    QTimer::singleShot(300, [] { testsupport::sayToParent("converting"); });
    publish(trackRequest(kSong, kTrack));
    testsupport::sayToParent("ended");
}

TEST_F(PipelineInterruptedTest, AKilledPublicationsStampsComeBackAtTheNextStart) {
    auto child = startChild();
    ASSERT_TRUE(sectionLeft()) << "written before the first stamp";
    EXPECT_EQ(field(44, u"ART00001"_s, Lib_Data_BTRieve::TBtrBuf044::DateAPublier), u"20261213"_s);
    child->process().kill();
    ASSERT_TRUE(child->process().waitForFinished(10000));
    clearLog();

    publishing::restoreInterruptedPublication();

    EXPECT_EQ(image(44, u"ART00001"_s), episodeBefore);
    EXPECT_EQ(image(43, u"POD00001"_s), showBefore);
    bool incident = false;
    for (const QString& l : common::logControls().ListeIncidents.lines()) {
        incident = incident || testsupport::logText(l).trimmed() ==
                                   u"UDP: Publication interrupted: stamp put back: ART00001"_s;
    }
    EXPECT_TRUE(incident) << logLines().join(u'\n').toStdString();
    EXPECT_FALSE(sectionLeft());
    expectNoHalfSound();
    expectCopyDeletedAtTheNextStart();
}

TEST_F(PipelineInterruptedTest, ASessionEndStopsTheConverterAndGivesTheStampsBack) {
    auto child = startChild();
    QElapsedTimer elapsed;
    elapsed.start();
    // A pid of 0 would signal this whole process group.
    const auto pid = static_cast<pid_t>(child->process().processId());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A converter left running holds the publication for its whole delay; stopping it and
    // putting the stamps back takes seconds even on a loaded machine.
    EXPECT_EQ(child->next(), "ended");
    EXPECT_LT(elapsed.elapsed(), kConverterDelayMs / 2);
    // The child's own end (the test framework's, and a sanitized build's checks at exit) is not
    // what is tried here, and a loaded machine slows it.
    ASSERT_TRUE(child->process().waitForFinished(60000));
    EXPECT_EQ(child->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->process().exitCode(), 0);

    EXPECT_EQ(image(44, u"ART00001"_s), episodeBefore);
    EXPECT_EQ(image(43, u"POD00001"_s), showBefore);
    EXPECT_FALSE(sectionLeft());
    EXPECT_TRUE(logTexts().contains(u"UDP: Not published: stamp put back: ART00001"_s))
        << logTexts().join(u'\n').toStdString();
    expectNoHalfSound();
    expectCopyDeletedAtTheNextStart();
}

} // namespace
