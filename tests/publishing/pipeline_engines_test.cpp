// The rules of the publication pipeline on plain inputs: the modes, the match, the stamp, the
// names and readiness.
#include <gtest/gtest.h>

#include "publishing/episode_choice.h"
#include "publishing/publication_names.h"
#include "publishing/publication_readiness.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using publishing::PublicationMode;
using publishing::PublicationRequest;

namespace {

// Permission and stamping are separate answers. Mode 1 with the date 20250101 is refused although
// the mode stamps, and mode 7 is allowed although it does not. The date decides only for mode 1,
// where a blank one allows the episode. A blank, a null character and "x" all read as mode 0,
// which refuses.
TEST(PublicationModes, ReadAsNumbersBlankOrUnreadableAsZero) {
    const struct {
        QString field;
        QString stamped;
        PublicationMode mode;
        bool allows;
        bool stamps;
    } kCases[] = {
        {u"0"_s, {}, PublicationMode::AtSetDate, false, false},
        {u"1"_s, {}, PublicationMode::FirstBroadcast, true, true},
        {u"1"_s, u"20250101"_s, PublicationMode::FirstBroadcast, false, true},
        {u"2"_s, u"20250101"_s, PublicationMode::EachBroadcast, true, true},
        {u"7"_s, u"20250101"_s, PublicationMode::Unstamped, true, false},
        {u" "_s, {}, PublicationMode::AtSetDate, false, false},
        {QString(QChar(0)), {}, PublicationMode::AtSetDate, false, false},
        {u"x"_s, {}, PublicationMode::AtSetDate, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.field.toStdString() + "/" + c.stamped.toStdString());
        EXPECT_EQ(publishing::publicationModeOf(c.field), c.mode);
        // Uses the expected mode, not the one just parsed, so a parsing error does not show up as
        // a wrong permission too.
        EXPECT_EQ(publishing::modeAllows(c.mode, c.stamped), c.allows);
        EXPECT_EQ(publishing::modeStamps(c.mode), c.stamps);
    }
}

// Holds one episode against several requests. Codes are compared as written: another case or a
// leading space is enough to miss.
TEST(EpisodeMatch, ExactCodesOfTheRequestsForm) {
    const publishing::EpisodeFacts episode{.id = u"ART00001"_s,
                                           .showId = u"POD00001"_s,
                                           .songId = u"TK000001"_s,
                                           .publish = u"O"_s,
                                           .mode = u"1"_s,
                                           .stampedDate = {}};
    // Sets the form and the three codes; the other members of the request keep their defaults.
    const auto request = [](PublicationRequest::Form form, const QString& song, const QString& show,
                            const QString& code) {
        PublicationRequest r;
        r.form = form;
        r.songCode = song;
        r.showCode = show;
        r.episodeCode = code;
        return r;
    };
    using F = PublicationRequest::Form;
    // An episode code outranks the show code. POD00009 with ART00001 matches although the episode
    // belongs to POD00001, while POD00001 with ART00002 does not, although the show is right.
    const struct {
        const char* name;
        PublicationRequest request;
        bool matches;
    } kCases[] = {
        {"song", request(F::Track, u"TK000001"_s, {}, {}), true},
        {"song in other case", request(F::Track, u"tk000001"_s, {}, {}), false},
        {"show", request(F::ShowEpisode, {}, u"POD00001"_s, {}), true},
        {"show with a space", request(F::ShowEpisode, {}, u" POD00001"_s, {}), false},
        {"episode of another show named", request(F::ShowEpisode, {}, u"POD00009"_s, u"ART00001"_s),
         true},
        {"another episode of the show", request(F::ShowEpisode, {}, u"POD00001"_s, u"ART00002"_s),
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(publishing::matchesRequest(c.request, episode), c.matches);
    }
}

// Seconds are cut off, not rounded: 23:09:59 gives 230900. Single digits are padded, so 2 January
// gives 0102, and midnight gives 000000 instead of a blank time.
TEST(PublicationStamp, DateThenHourAndMinuteOnTwoDigitsAndZeroSeconds) {
    testsupport::TestSite site;
    const struct {
        QDateTime when;
        QString date;
        QString time;
    } kCases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(5, 56, 24)), u"20261213"_s, u"055600"_s},
        {QDateTime(QDate(2027, 1, 2), QTime(23, 9, 59)), u"20270102"_s, u"230900"_s},
        {QDateTime(QDate(2026, 6, 30), QTime(0, 0, 0)), u"20260630"_s, u"000000"_s},
    };
    for (const auto& c : kCases) {
        const publishing::PublicationStamp s =
            publishing::stampOf(common::DateVb::fromQDateTime(c.when));
        EXPECT_EQ(s.date, c.date);
        EXPECT_EQ(s.time, c.time);
    }
    // The names carry the date alone, so the hour of this first case, 05:56:24, leaves no trace in
    // them.
    const common::DateVb day = common::DateVb::fromQDateTime(kCases[0].when);
    EXPECT_EQ(publishing::imageName(u"POD00001"_s, day), u"POD00001_20261213.jpg"_s);
    // The two switches are independent: one adds _20261213 to the name, the other picks the
    // extension, and all four combinations are covered.
    const struct {
        bool dated;
        bool html;
        QString name;
    } kFeeds[] = {{false, false, u"POD00001.xml"_s},
                  {true, false, u"POD00001_20261213.xml"_s},
                  {false, true, u"POD00001.html"_s},
                  {true, true, u"POD00001_20261213.html"_s}};
    for (const auto& f : kFeeds) {
        EXPECT_EQ(publishing::feedName(u"POD00001"_s, day, {.datedName = f.dated, .html = f.html}),
                  f.name);
    }
}

// The file flags are passed in with the paths, so no file has to exist. Each missing file adds a
// line quoting its path, in the order sound, data, image, and the data line says XML even when the
// path ends in .html.
TEST(PublicationReadiness, EachMissingFileHasItsLineAQueuedSoundMakesTheSoundReady) {
    publishing::ReadinessInputs in{.soundPath = u"C:\\U\\s.mp3"_s,
                                   .soundFile = false,
                                   .queuedSounds = 0,
                                   .dataPath = u"C:\\U\\f.html"_s,
                                   .dataFile = false,
                                   .imagePath = u"C:\\U\\i.jpg"_s,
                                   .imageFile = false};
    publishing::Readiness r = publishing::readinessOf(in);
    EXPECT_FALSE(r.sound || r.data || r.image);
    EXPECT_EQ(r.lines, (QStringList{u"UDP: Sound: File not found: C:\\U\\s.mp3"_s,
                                    u"UDP: XML: File not found: C:\\U\\f.html"_s,
                                    u"UDP: JPG: File not found: C:\\U\\i.jpg"_s}));
    // soundFile stays false here: one queued sound is enough to make the sound ready and to drop
    // its line. The other two flags are set so that the list must end up empty.
    in.queuedSounds = 1;
    in.dataFile = true;
    in.imageFile = true;
    r = publishing::readinessOf(in);
    EXPECT_TRUE(r.sound && r.data && r.image);
    EXPECT_TRUE(r.lines.isEmpty());
}

} // namespace
