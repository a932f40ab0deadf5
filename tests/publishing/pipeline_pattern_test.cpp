// The name of a show's sound when the show has no pattern of its own: the default pattern its
// page shows, never a bare ".mp3"; a pattern that builds no name publishes nothing.
#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "pipeline_fixture.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using pipelinetest::kSong;
using pipelinetest::kTrack;
using pipelinetest::kUpload;
using pipelinetest::ShowRow;
using A = Lib_Data_BTRieve::TBtrBuf044;

namespace {

class PipelinePatternTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack, 1));
        // The "Créer" question is answered "Oui".
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes << r;
            return platform::win::mb::vbYes;
        });
    }
    void putTrackEpisode(const QString& show) {
        EpisodeRow e;
        e.id = u"ART00001"_s;
        e.show = show;
        e.song = kSong;
        e.mode = u"2"_s;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    }
};

// A record stored with a blank pattern (another station, an older version): on both roads, the
// published episode's own sound and every episode's link in the feed.
TEST_F(PipelinePatternTest, ARecordWithABlankPatternTakesTheDefaultOnBothRoads) {
    ShowRow show;
    show.pattern = u"   "_s;
    ASSERT_NO_FATAL_FAILURE(putShow(show));
    ASSERT_NO_FATAL_FAILURE(putTrackEpisode(u"POD00001"_s));
    setup->TexteEmissionFormatSon->setText(u"Journal_<Id_Article>"_s);
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "the published episode alone" : "every episode of the feed");
        setOption(1, single);
        handOffs.clear();
        publish(showRequest(u"POD00001"_s, u"ART00001"_s));
        ASSERT_EQ(handOffs.size(), 1u);
        EXPECT_EQ(handOffs[0].queueNames, QStringList{u"Journal_ART00001.mp3"_s});
        EXPECT_FALSE(site.readFile(handOffs[0].handOff.job.dataPath).contains("/.mp3"));
    }
}

// A pattern that builds no name (here the default one emptied): an incident, the stamps put
// back, nothing prepared for the uploads.
TEST_F(PipelinePatternTest, APatternThatBuildsNoNamePublishesNothing) {
    setOption(1, true);
    ShowRow show;
    show.pattern = QString();
    ASSERT_NO_FATAL_FAILURE(putShow(show));
    ASSERT_NO_FATAL_FAILURE(putTrackEpisode(u"POD00001"_s));
    setup->TexteEmissionFormatSon->setText(QString());
    const QByteArray before = image(44, u"ART00001"_s);

    publish(trackRequest(kSong, kTrack));

    EXPECT_TRUE(handOffs.empty());
    EXPECT_TRUE(logLines().contains(u"0: : :UDP: Err: Sound file name empty, pattern: "_s))
        << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(logTexts().contains(u"UDP: Not published: stamp put back: ART00001"_s));
    EXPECT_EQ(image(44, u"ART00001"_s), before);
    EXPECT_FALSE(fileThere(kUpload + u".mp3"_s));
}

} // namespace
