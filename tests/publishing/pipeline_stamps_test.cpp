// The publication stamps: written on the episode and its show alone, given back when the feed
// file did not reach the server, and given back at the next start after a killed process.
#include <QFile>
#include <tuple>

#include <gtest/gtest.h>

#include "common/lib_main_ini.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "pipeline_fixture.h"
#include "publishing/interrupted_publication.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using A = Lib_Data_BTRieve::TBtrBuf044;
using S = Lib_Data_BTRieve::TBtrBuf043;

namespace {

// Publishes a show's request and compares the show and episode records before and after it, to pin
// down when the new stamps stay and when they go back. SetUp stores show POD00001, stamped
// 20250101 101500, and episode ART00001 with a blank stamp, then keeps both records' bytes; a
// request stamps both 20261213 055600. The tests vary what follows the stamping: feed sent, feed
// not sent, a stamp altered during the upload, or a section left in the settings file for the next
// start.
class PipelineStampsTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
        // Stamps alone: no sound to prepare.
        setOption(1, false);
        ASSERT_NO_FATAL_FAILURE(putStampedShow());
        EpisodeRow first;
        first.id = u"ART00001"_s;
        first.mode = u"1"_s;
        ASSERT_NO_FATAL_FAILURE(putEpisode(first));
        showBefore = image(43, u"POD00001"_s);
        episodeBefore = image(44, u"ART00001"_s);
    }

    // Gives an empty text when the file cannot be opened, so a check that [Publication] is missing
    // holds equally when the file does not exist.
    QString sectionText() const {
        QFile f(native(pipelinetest::kSettings + u"TK7_Feedmill_Publication.Ini"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QByteArray showBefore;
    QByteArray episodeBefore;
};

TEST_F(PipelineStampsTest, SentStampsTheEpisodeAndItsShowAndNothingElse) {
    publish(showRequest(u"POD00001"_s));

    ASSERT_EQ(handOffs.size(), 1u);
    EXPECT_EQ(field(44, u"ART00001"_s, A::DateAPublier), u"20261213"_s);
    EXPECT_EQ(field(44, u"ART00001"_s, A::HeureAPublier), u"055600"_s);
    EXPECT_EQ(field(43, u"POD00001"_s, S::DateAPublier), u"20261213"_s);
    EXPECT_EQ(field(43, u"POD00001"_s, S::HeureAPublier), u"055600"_s);
    // Cutting the two stamp fields out of both images leaves the remaining bytes to compare, so a
    // change to another field of the record fails here.
    EXPECT_EQ(
        pipelinetest::withoutFields(image(44, u"ART00001"_s), {A::DateAPublier, A::HeureAPublier}),
        pipelinetest::withoutFields(episodeBefore, {A::DateAPublier, A::HeureAPublier}));
    EXPECT_EQ(
        pipelinetest::withoutFields(image(43, u"POD00001"_s), {S::DateAPublier, S::HeureAPublier}),
        pipelinetest::withoutFields(showBefore, {S::DateAPublier, S::HeureAPublier}));
    // The stamps as they were before travel with the hand-off.
    const publishing::StampBackup& old = handOffs[0].handOff.previousStamps;
    EXPECT_EQ(old.episodeCode, u"ART00001"_s);
    EXPECT_EQ(old.showDate, u"20250101"_s);
    EXPECT_EQ(old.showTime, u"101500"_s);
    // The episode had no date, and the backup holds that as eight spaces, the full width of the
    // field, so that putting it back restores the same bytes.
    EXPECT_EQ(old.episodeDate, QString(8, u' '));
    EXPECT_FALSE(logTexts().contains(u"UDP: Not published: stamp put back: ART00001"_s));
    EXPECT_FALSE(sectionText().contains(u"[Publication]"_s)) << sectionText().toStdString();
}

TEST_F(PipelineStampsTest, NotSentGivesBothRecordsBackByteForByteAndTheNextRequestPublishes) {
    answerSent = false;
    publish(showRequest(u"POD00001"_s));

    ASSERT_EQ(handOffs.size(), 1u);
    // Whole images are compared, not trimmed fields: a stamp put back as spaces where NUL
    // characters stood would fail.
    EXPECT_EQ(image(44, u"ART00001"_s), episodeBefore);
    EXPECT_EQ(image(43, u"POD00001"_s), showBefore);
    EXPECT_TRUE(logLines().contains(u"0: : :UDP: Not published: stamp put back: ART00001"_s))
        << logLines().join(u'\n').toStdString();
    EXPECT_FALSE(sectionText().contains(u"[Publication]"_s)) << sectionText().toStdString();

    // A mode-1 episode whose publication failed is published by the next request.
    answerSent = true;
    publish(showRequest(u"POD00001"_s));
    ASSERT_EQ(handOffs.size(), 2u);
    EXPECT_EQ(handOffs[1].handOff.job.episodeCode, u"ART00001"_s);
    EXPECT_EQ(field(44, u"ART00001"_s, A::DateAPublier), u"20261213"_s);
}

TEST_F(PipelineStampsTest, AStampChangedMeanwhileIsNotPutBack) {
    answerSent = false;
    // The user stamps the show by hand while the upload runs.
    handOffGuard.reset();
    // This handler takes the place of the fixture's own, so it has to record the hand-off and give
    // the answer itself.
    handOffGuard.emplace([this](publishing::UploadHandOff& h) {
        handOffs.push_back({h, {}, {}, {}, {}});
        // 20261224 differs from the 20261213 that the request wrote, which is how the hand-made
        // stamp can be told from the request's own.
        updateField(43, u"POD00001"_s, S::DateAPublier, u"20261224"_s);
        h.feedSent = false;
    });
    publish(showRequest(u"POD00001"_s));

    // The two records are decided separately: the episode still holds the request's stamp and goes
    // back, while the show keeps the user's date.
    EXPECT_EQ(image(44, u"ART00001"_s), episodeBefore);
    EXPECT_EQ(field(43, u"POD00001"_s, S::DateAPublier), u"20261224"_s);
}

TEST_F(PipelineStampsTest, ASectionLeftByAKilledProcessIsAppliedAtTheNextStart) {
    // What a request leaves before it stamps, then its stamps.
    const publishing::StampBackup left{.episodeCode = u"ART00001"_s,
                                       .showCode = u"POD00001"_s,
                                       .episodeDate = QString(8, u' '),
                                       .episodeTime = QString(6, QChar(0)),
                                       .showDate = u"20250101"_s,
                                       .showTime = u"101500"_s,
                                       .given = {u"20261213"_s, u"055600"_s}};
    ASSERT_TRUE(publishing::recordPublicationInProgress(left));
    ASSERT_EQ(publishing::publicationInProgress(), left) << "a NUL stamp survives the file";
    // Each tuple pairs a file number with that file's date and time fields: 44 is stamped under
    // ART00001, 43 under POD00001. The values equal left.given, so they count as the interrupted
    // request's own stamps.
    for (const auto& [file, date, time] :
         {std::tuple{int16_t{44}, A::DateAPublier, A::HeureAPublier},
          std::tuple{int16_t{43}, S::DateAPublier, S::HeureAPublier}}) {
        const QString code = file == 44 ? u"ART00001"_s : u"POD00001"_s;
        ASSERT_NO_FATAL_FAILURE(updateField(file, code, date, u"20261213"_s));
        ASSERT_NO_FATAL_FAILURE(updateField(file, code, time, u"055600"_s));
    }
    // Another section of the file stays.
    ASSERT_TRUE(Lib_Main::EcritureIni(publishing::interruptedPublicationFile(), u"Autre"_s,
                                      u"Cle"_s, u"valeur"_s));
    clearLog();

    publishing::restoreInterruptedPublication();

    EXPECT_EQ(field(43, u"POD00001"_s, S::DateAPublier), u"20250101"_s);
    EXPECT_EQ(field(43, u"POD00001"_s, S::HeureAPublier), u"101500"_s);
    EXPECT_EQ(field(44, u"ART00001"_s, A::DateAPublier), QString(8, u' '));
    EXPECT_EQ(field(44, u"ART00001"_s, A::HeureAPublier), QString(6, QChar(0)));
    bool incident = false;
    // An incident line carries log columns before its text, so the text is extracted and trimmed,
    // then compared whole.
    for (const QString& l : common::logControls().ListeIncidents.lines()) {
        incident = incident || testsupport::logText(l).trimmed() ==
                                   u"UDP: Publication interrupted: stamp put back: ART00001"_s;
    }
    EXPECT_TRUE(incident);
    EXPECT_FALSE(publishing::publicationInProgress().has_value());
    EXPECT_FALSE(sectionText().contains(u"[Publication]"_s)) << sectionText().toStdString();
    EXPECT_TRUE(sectionText().contains(u"[Autre]"_s)) << sectionText().toStdString();

    // Nothing left: the next start does nothing.
    clearLog();
    publishing::restoreInterruptedPublication();
    // The first restore removed the section, so the second finds no backup; the empty log shows
    // that it reported nothing.
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(u'\n').toStdString();
}

} // namespace
