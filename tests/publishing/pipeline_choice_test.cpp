// Which episode a request publishes: the match, the "N" flags, the modes and the stamps, on
// record files made from the catalogue.
#include <cctype>
#include <map>

#include <gtest/gtest.h>

#include "pipeline_fixture.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using pipelinetest::ShowRow;
using RequestForm = publishing::PublicationRequest::Form;
using A = Lib_Data_BTRieve::TBtrBuf044;
using S = Lib_Data_BTRieve::TBtrBuf043;

namespace {

// The stamp that the dated episodes and all three shows start with. It differs from kDate and
// kTime in both parts, so a record stamped by the request can be told from one left alone.
const QString kOldDate = u"20250101"_s;
const QString kOldTime = u"101500"_s;
// The fixture's fixed clock, 13 December 2026 at 05:56:24, written as a stamp: the seconds become
// zero, hence 055600. Both constants must follow any change of that clock in
// PipelineTest::SetUp().
const QString kDate = u"20261213"_s;
const QString kTime = u"055600"_s;

// One request with the records it meets and the outcome expected. The Track form uses `song`
// alone; the ShowEpisode form uses `show` and `episode`. An episode listed under neither `stamped`
// nor `unchanged` is not checked, as ART00002 in the case of the show that does not exist.
struct ChoiceCase {
    const char* name;
    std::vector<EpisodeRow> episodes;
    RequestForm form;
    QString song;
    QString show;
    QString episode;
    // The episode handed to the upload stage, "" for none.
    QString published;
    // The choice's log lines, in order.
    QStringList lines;
    // Episodes whose stamp the request gives, and those that keep their own.
    QStringList stamped;
    // Checked on the record's image and not on the stamp alone, so a write to another field fails
    // the case too.
    QStringList unchanged;
};

// The defaults give an episode that may be published and has no stamp yet. The time follows the
// date: blank with a blank date, kOldTime otherwise, so no row has half a stamp. A dated row has
// to spell out song and publish flag, which come before the date.
EpisodeRow ep(const QString& id, const QString& show, const QString& mode, const QString& song = {},
              const QString& publish = u"O"_s, const QString& date = {}) {
    EpisodeRow r;
    r.id = id;
    r.show = show;
    r.mode = mode;
    r.song = song;
    r.publish = publish;
    r.date = date;
    r.time = date.isEmpty() ? QString() : kOldTime;
    return r;
}

// The episodes are inserted in the order written here, which in each case is also the order of
// their codes; "first" therefore fits both readings, and a case meant to tell them apart would
// need its rows in another order.
std::vector<ChoiceCase> cases() {
    const QString p1 = u"POD00001"_s;
    const QString p2 = u"POD00002"_s;
    const QString pn = u"POD00003"_s; // the show that says "N"
    const QString song = u"TK000001"_s;
    return {
        {"track: the first of two episodes of the song",
         {ep(u"ART00001"_s, p1, u"2"_s, song), ep(u"ART00002"_s, p1, u"2"_s, song)},
         RequestForm::Track,
         song,
         {},
         {},
         u"ART00001"_s,
         {},
         {u"ART00001"_s},
         {u"ART00002"_s}},
        {"show: the first episode of the show",
         {ep(u"ART00001"_s, p2, u"1"_s), ep(u"ART00002"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         u"ART00002"_s,
         {},
         {u"ART00002"_s},
         {u"ART00001"_s}},
        {"episode code: that episode",
         {ep(u"ART00001"_s, p1, u"1"_s), ep(u"ART00002"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         u"ART00002"_s,
         u"ART00002"_s,
         {},
         {u"ART00002"_s},
         {u"ART00001"_s}},
        {"episode code of another show: that episode",
         {ep(u"ART00001"_s, p1, u"1"_s), ep(u"ART00003"_s, p2, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         u"ART00003"_s,
         u"ART00003"_s,
         {},
         {u"ART00003"_s},
         {u"ART00001"_s}},
        {"mode 0: never",
         {ep(u"ART00001"_s, p1, u"0"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         {},
         {},
         {},
         {u"ART00001"_s}},
        {"mode 1 with a blank date",
         {ep(u"ART00001"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         u"ART00001"_s,
         {},
         {u"ART00001"_s},
         {}},
        {"mode 1 dated: passed over with no line",
         {ep(u"ART00001"_s, p1, u"1"_s, {}, u"O"_s, kOldDate), ep(u"ART00002"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         u"ART00002"_s,
         {},
         {u"ART00002"_s},
         {u"ART00001"_s}},
        {"mode 2 dated: stamped again",
         {ep(u"ART00001"_s, p1, u"2"_s, {}, u"O"_s, kOldDate)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         u"ART00001"_s,
         {},
         {u"ART00001"_s},
         {}},
        {"mode 7: published without a stamp",
         {ep(u"ART00001"_s, p1, u"7"_s, {}, u"O"_s, kOldDate)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         u"ART00001"_s,
         {},
         {},
         {u"ART00001"_s}},
        {"blank mode reads as 0",
         {ep(u"ART00001"_s, p1, u" "_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         {},
         {},
         {},
         {u"ART00001"_s}},
        {"episode N, track form",
         {ep(u"ART00001"_s, p1, u"2"_s, song, u"N"_s), ep(u"ART00002"_s, p1, u"2"_s, song)},
         RequestForm::Track,
         song,
         {},
         {},
         u"ART00002"_s,
         {u"UDP: SongId: TK000001 |Article: ART00001 |Publier: N"_s},
         {u"ART00002"_s},
         {u"ART00001"_s}},
        {"episode N, episode code",
         {ep(u"ART00001"_s, p1, u"2"_s, {}, u"N"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         u"ART00001"_s,
         {},
         {u"UDP: ArticleId: ART00001 |Article: ART00001 |Publier: N"_s},
         {},
         {u"ART00001"_s}},
        {"episode N, show code",
         {ep(u"ART00001"_s, p1, u"2"_s, {}, u"N"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         {},
         {},
         {u"UDP: EmissionId: POD00001 |Article: ART00001 |Publier: N"_s},
         {},
         {u"ART00001"_s}},
        {"show N, track form: the episode keeps its stamp",
         {ep(u"ART00001"_s, pn, u"1"_s, song), ep(u"ART00002"_s, p1, u"1"_s, song)},
         RequestForm::Track,
         song,
         {},
         {},
         u"ART00002"_s,
         {u"UDP: SongId: TK000001 |Emission: Publier: N"_s},
         {u"ART00002"_s},
         {u"ART00001"_s}},
        {"show N, episode code",
         {ep(u"ART00001"_s, pn, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         p1,
         u"ART00001"_s,
         {},
         {u"UDP: ArticleId: ART00001 |Article: Publier: N"_s},
         {},
         {u"ART00001"_s}},
        {"show N, show code",
         {ep(u"ART00001"_s, pn, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         pn,
         {},
         {},
         {u"UDP: EmissionId: POD00003 |Article: Publier: N"_s},
         {},
         {u"ART00001"_s}},
        {"a show that does not exist: passed silently",
         {ep(u"ART00001"_s, u"POD00009"_s, u"1"_s), ep(u"ART00002"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         u"POD00009"_s,
         {},
         {},
         {},
         {},
         {u"ART00001"_s}},
        {"a code with a leading space matches nothing",
         {ep(u"ART00001"_s, p1, u"1"_s)},
         RequestForm::ShowEpisode,
         {},
         u" POD00001"_s,
         {},
         {},
         {},
         {},
         {u"ART00001"_s}},
    };
}

// Every case is a test of its own with its own SetUp(), which creates empty record files, so no
// stamp from one case reaches the next.
class PipelineChoiceTest : public pipelinetest::PipelineTest,
                           public ::testing::WithParamInterface<ChoiceCase> {};

// Puts the shows and episodes, keeps an image of each episode, sends one request, then compares
// the hand-off, the refusal lines and the stamps with the case.
TEST_P(PipelineChoiceTest, PublishesTheEpisodeTheRequestAndTheFlagsChoose) {
    const ChoiceCase& c = GetParam();
    // Without the single-episode option no sound is prepared: this is about the choice alone.
    setOption(1, false);
    // The same three shows exist in every case, and only POD00003 refuses publication. POD00009 is
    // left out on purpose: one case has an episode that points to it.
    for (const QString& id : {u"POD00001"_s, u"POD00002"_s, u"POD00003"_s}) {
        ShowRow show;
        show.id = id;
        show.publish = id == u"POD00003"_s ? u"N"_s : u"O"_s;
        show.date = kOldDate;
        show.time = kOldTime;
        // An ASSERT inside putShow() only leaves putShow(); this wrapper ends the test as well, so
        // it does not go on with a record missing.
        ASSERT_NO_FATAL_FAILURE(putShow(show));
    }
    for (const EpisodeRow& e : c.episodes) {
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    }
    // Taken once all episodes are in and before the request, so any difference found later comes
    // from the publication.
    std::map<QString, QByteArray> before;
    for (const EpisodeRow& e : c.episodes) {
        before[e.id] = image(44, e.id);
    }

    publish(c.form == RequestForm::Track ? trackRequest(c.song, {})
                                         : showRequest(c.show, c.episode));

    // A refused request must not reach the upload stage at all. In the other branch the size is
    // asserted first because handOffs[0] would be out of range on an empty list.
    if (c.published.isEmpty()) {
        EXPECT_TRUE(handOffs.empty());
    } else {
        ASSERT_EQ(handOffs.size(), 1u);
        EXPECT_EQ(handOffs[0].handOff.job.episodeCode, c.published);
    }
    // Keeps only the lines that refuse an episode, as the log may hold others. No case expects a
    // "Not published" line, so one that turns up makes the comparison fail.
    QStringList choiceLines;
    for (const QString& l : logLines()) {
        if (l.contains(u"Publier: N"_s) || l.contains(u"Not published"_s)) {
            choiceLines << l;
        }
    }
    // logLines() leaves the columns in front of the text, so the case's text gets them too: "0: :
    // :UDP: SongId: TK000001 |Emission: Publier: N". Comparing whole lists checks the number and
    // order of the lines as well.
    QStringList expected;
    for (const QString& l : c.lines) {
        expected << u"0: : :"_s + l;
    }
    EXPECT_EQ(choiceLines, expected);
    for (const QString& id : c.stamped) {
        EXPECT_EQ(field(44, id, A::DateAPublier), kDate) << id.toStdString();
        EXPECT_EQ(field(44, id, A::HeureAPublier), kTime) << id.toStdString();
    }
    for (const QString& id : c.unchanged) {
        EXPECT_EQ(image(44, id), before[id]) << id.toStdString();
    }
    // The show of the published episode is stamped, the others keep their stamp.
    for (const QString& id : {u"POD00001"_s, u"POD00002"_s, u"POD00003"_s}) {
        // The show is read from the published episode, not from the request. When POD00001 is
        // asked for with ART00003, an episode of POD00002, it is POD00002 that gets kDate while
        // POD00001 keeps kOldDate. In the mode 7 case the show is stamped although its episode is
        // not. With nothing published, the first test skips the lookup and all three shows must
        // keep their date.
        const bool ownShow = !c.published.isEmpty() && field(44, c.published, A::IdEmission) == id;
        EXPECT_EQ(field(43, id, S::DateAPublier), ownShow ? kDate : kOldDate) << id.toStdString();
    }
    // The fixture answers message boxes itself and records them, so one raised during publication
    // would otherwise pass unnoticed.
    EXPECT_TRUE(boxes.isEmpty());
}

// GoogleTest wants unique names without spaces or punctuation, so only letters and digits are
// kept: "mode 1 with a blank date" becomes "mode1withablankdate". Two cases whose names differ
// only in the dropped characters would clash.
INSTANTIATE_TEST_SUITE_P(Requests, PipelineChoiceTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                             std::string name;
                             for (const char ch : std::string(p.param.name)) {
                                 // isalnum() is undefined for a negative char, hence the cast.
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

} // namespace
