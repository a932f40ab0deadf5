// Loading, playing, stopping and closing a sound on one player, and the output level: the
// component calls made, in order, and the lines logged, with the recording component.
#include <QSlider>

#include <gtest/gtest.h>

#include "fake_audio_component.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::FakeAudioComponent;

namespace {

const QString kLoad = u"Lib_DirectX:DirectXOutLoadSound"_s;
const QString kStop = u"Lib_DirectX:DirectXOutStopSound"_s;

class PlayersTest : public soundtest::SoundTest {
protected:
    // The output is marked open by hand instead of through a start, so no start calls appear in
    // the expected lists. The version must be set after the reset, which puts it back to 0.
    void SetUp() override {
        SoundTest::SetUp();
        Lib_DirectX::resetAudioState();
        Lib_DirectX::PbTLecteurDirectX[0].Ouvert = true;
        Lib_DirectX::PbFVersionVEDeride = 7.0f;
        Lib_Public::PbBFermetureEnCours = false;
        // Incidents would send the log to the day file at once: keep it in the list.
        Lib_Public::PbBFrmSetupCharge = false;
    }
    // The closing flag is global and some tests set it; left on, it would silence log lines that
    // later tests expect.
    void TearDown() override {
        Lib_Public::PbBFermetureEnCours = false;
        SoundTest::TearDown();
    }
};

} // namespace

// A load goes through file, seek, volume and smoothing. A failed file or seek ends it at once; a
// failed volume still lets the smoothing calls go out, but the result is false.
TEST_F(PlayersTest, LoadCallsAndResult) {
    struct Case {
        const char* name;
        bool open;
        QString file;
        int32_t start;
        int32_t fadeIn;
        int32_t fadeOut;
        float version;
        // Position given to the level slider before the load. At version 4 it goes into the
        // volume: -12 there gives SetPlayerVolumeEx(1,-12,1).
        int slider;
        std::vector<std::pair<QString, int32_t>> codes; // member, code for player 1
        bool result;
        QStringList calls;
        QStringList texts; // logged, in order
        // Number of entries expected in the incident list. A failed load logs two reports, but one
        // of them is an incident, so the value is 1 and not 2.
        int incidents;
    };
    const QString f = u"C:\\Sons\\a.mp3"_s;
    // A start of 0 makes no SeekSound call, and a start of 1 does. At version 7 one non-zero fade
    // is enough to send both smoothing calls, so a fade-out of 500 alone also sends a fade-in of
    // 0. At version 6 the fade-out alone gives a single SetSmoothingTimeLength. A status above 0,
    // such as 3, makes the load false without a report.
    const Case cases[] = {
        {"closed output", false, f, 0, 0, 0, 7, 0, {}, false, {}, {}, 0},
        {"blank path", true, u"  "_s, 0, 0, 0, 7, 0, {}, false, {}, {}, 0},
        {"start 0, no fades",
         true,
         f,
         0,
         0,
         0,
         7,
         0,
         {},
         true,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"StreamVolumeSet(1,0,1)"_s},
         {u"Sound loaded: "_s + f},
         0},
        {"start 1",
         true,
         f,
         1,
         0,
         0,
         7,
         0,
         {},
         true,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"SeekSound(1,1)"_s, u"StreamVolumeSet(1,0,1)"_s},
         {u"Sound loaded: "_s + f},
         0},
        {"version 7 fades",
         true,
         f,
         0,
         100,
         500,
         7,
         0,
         {},
         true,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"StreamVolumeSet(1,0,1)"_s,
          u"StreamVolumeSmoothingSet(1,1,100,1,1)"_s, u"StreamVolumeSmoothingSet(1,0,500,1,2)"_s},
         {u"Sound loaded: "_s + f},
         0},
        {"version 6 fade-out only",
         true,
         f,
         0,
         0,
         500,
         6,
         0,
         {},
         true,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"StreamVolumeSet(1,0,1)"_s,
          u"SetSmoothingTimeLength(1,0,500)"_s},
         {u"Sound loaded: "_s + f},
         0},
        {"version 4 adds the slider",
         true,
         f,
         0,
         0,
         0,
         4,
         -12,
         {},
         true,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"SetPlayerVolumeEx(1,-12,1)"_s},
         {u"Sound loaded: "_s + f},
         0},
        {"failed load",
         true,
         f,
         5,
         0,
         0,
         7,
         0,
         {{u"LoadSoundFast"_s, -6}},
         false,
         {u"LoadSoundFast(1,"_s + f + u")"_s},
         {u"Err: "_s, u"Err: File: "_s + f + u" |LoadSoundFast |Sub: "_s + kLoad},
         1},
        {"failed seek",
         true,
         f,
         5,
         0,
         0,
         7,
         0,
         {{u"SeekSound"_s, -3}},
         false,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"SeekSound(1,5)"_s},
         {u"Sound loaded: "_s + f, u"Err: "_s},
         1},
        {"failed volume still smooths",
         true,
         f,
         0,
         0,
         500,
         7,
         0,
         {{u"StreamVolumeSet"_s, -1}},
         false,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"StreamVolumeSet(1,0,1)"_s,
          u"StreamVolumeSmoothingSet(1,1,0,1,1)"_s, u"StreamVolumeSmoothingSet(1,0,500,1,2)"_s},
         {u"Sound loaded: "_s + f, u"Err: "_s},
         1},
        {"status above 0 fails silently",
         true,
         f,
         0,
         0,
         0,
         7,
         0,
         {{u"StreamVolumeSet"_s, 3}},
         false,
         {u"LoadSoundFast(1,"_s + f + u")"_s, u"StreamVolumeSet(1,0,1)"_s},
         {u"Sound loaded: "_s + f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new component for each case, so that neither scripted codes nor recorded calls pass
        // from one to the next.
        FakeAudioComponent scripted;
        for (const auto& [member, code] : c.codes) {
            // The code is tied to player 1, the one loaded below.
            scripted.script(member, 1, code);
        }
        Lib_DirectX::PbTLecteurDirectX[0].Ouvert = c.open;
        Lib_DirectX::PbFVersionVEDeride = c.version;
        setup->SliderAnalogLevelOut.at(0)->setValue(c.slider);
        // The incident count is compared exactly, so entries from the case before must go first.
        common::logControls().ListeIncidents.Clear();
        testsupport::LogCapture log;
        const int32_t fadeOut = c.fadeOut;
        // The empty third argument leaves the success line without a prefix; a non-empty one is
        // put in front of it, as the next test shows.
        EXPECT_EQ(Lib_DirectX::DirectXOutLoadSound(0, 1, QString(), c.file, c.start, c.fadeIn, 0.0f,
                                                   fadeOut),
                  c.result);
        EXPECT_EQ(scripted.callTexts(), c.calls);
        // Framed reports: compare their text's start only, the frame lines dropped.
        QStringList texts;
        for (const QString& t : log.texts()) {
            // A component report is cut down to its first word, since its wording is tested
            // elsewhere, and neighbouring ones are merged. The report that starts with the file is
            // kept whole. A failed load thus gives two entries: the bare one, then the one with
            // the path.
            if (t.startsWith(u"Err: "_s) && !t.startsWith(u"Err: File"_s)) {
                if (texts.isEmpty() || texts.last() != u"Err: "_s) {
                    texts << u"Err: "_s;
                }
            } else if (!t.startsWith(u"+++"_s) && !t.startsWith(u"---"_s)) {
                texts << t;
            }
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(common::logControls().ListeIncidents.lines().size(), c.incidents);
    }
}

// The two reports of a failed load name the path in different places: the first after the member,
// the second at its start. Only the first is an incident.
TEST_F(PlayersTest, AFailedLoadNamesThePathInItsReport) {
    FakeAudioComponent fake;
    fake.script(u"LoadSoundFast"_s, 0, -6);
    testsupport::LogCapture log;
    EXPECT_FALSE(Lib_DirectX::DirectXOutLoadSound(0, 0, u"LIN00001"_s, u"C:\\x.mp3"_s, 0, 0, 0, 0));
    const QStringList texts = log.texts();
    // The first report takes three lines, namely frame, text and frame, so its text is at index 1.
    ASSERT_GE(texts.size(), 3);
    EXPECT_TRUE(texts[1].endsWith(u" |LoadSoundFast: C:\\x.mp3 |Sub: "_s + kLoad))
        << texts[1].toStdString();
    EXPECT_TRUE(log.loggedAsIncident(texts[1]));
    EXPECT_FALSE(log.loggedAsIncident(u"Err: File: C:\\x.mp3 |LoadSoundFast |Sub: "_s + kLoad));

    // Replaces the failing code for the same player, so the second load succeeds on the same
    // component.
    fake.script(u"LoadSoundFast"_s, 0, 0);
    EXPECT_TRUE(Lib_DirectX::DirectXOutLoadSound(0, 0, u"LIN00001"_s, u"C:\\x.mp3"_s, 0, 0, 0, 0));
    EXPECT_TRUE(log.logged(u"LIN00001 |Sound loaded: C:\\x.mp3"_s));
}

// A stop with a fade smooths first, then stops, then closes. A failure in one of the first two
// steps ends the sequence there, so a sound that could not be stopped is not closed.
TEST_F(PlayersTest, StopCallsAndLines) {
    struct Case {
        const char* name;
        int32_t fade;
        float version;
        bool closing;
        std::vector<std::pair<QString, int32_t>> codes;
        // Result of the stop alone: the last case expects true although CloseSound gave -20.
        bool result;
        QStringList calls;
        QStringList texts;
    };
    // A fade of 0 skips the smoothing call. With 250, version 7 uses StreamVolumeSmoothingSet and
    // version 6 SetSmoothingTimeLength. The code -100 from StopSound counts as a success, unlike
    // -1. While closing, the line of the stop is left out but that of the close remains.
    const Case cases[] = {
        {"no fade",
         0,
         7,
         false,
         {},
         true,
         {u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"Sound stopped |FadeOutDuration: 0 ms"_s, u"Close Sound"_s}},
        {"250 at version 7",
         250,
         7,
         false,
         {},
         true,
         {u"StreamVolumeSmoothingSet(2,0,250,1,2)"_s, u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"FadeOutDuration: 250 ms"_s, u"Sound stopped |FadeOutDuration: 250 ms"_s,
          u"Close Sound"_s}},
        {"250 at version 6",
         250,
         6,
         false,
         {},
         true,
         {u"SetSmoothingTimeLength(2,0,250)"_s, u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"FadeOutDuration: 250 ms"_s, u"Sound stopped |FadeOutDuration: 250 ms"_s,
          u"Close Sound"_s}},
        {"-100 is a success",
         0,
         7,
         false,
         {{u"StopSound"_s, -100}},
         true,
         {u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"Sound stopped |FadeOutDuration: 0 ms"_s, u"Close Sound"_s}},
        {"failed stop keeps the sound",
         0,
         7,
         false,
         {{u"StopSound"_s, -1}},
         false,
         {u"StopSound(2)"_s},
         {u"Err: "_s}},
        {"failed smoothing neither stops nor closes",
         250,
         7,
         false,
         {{u"StreamVolumeSmoothingSet"_s, -3}},
         false,
         {u"StreamVolumeSmoothingSet(2,0,250,1,2)"_s},
         {u"Err: "_s}},
        {"while closing",
         0,
         7,
         true,
         {},
         true,
         {u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"Close Sound"_s}},
        {"close -20 does not change the stop",
         0,
         7,
         false,
         {{u"CloseSound"_s, -20}},
         true,
         {u"StopSound(2)"_s, u"CloseSound(2)"_s},
         {u"Sound stopped |FadeOutDuration: 0 ms"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioComponent scripted;
        for (const auto& [member, code] : c.codes) {
            // Codes are scripted for player 2, the one stopped below; the same code on another
            // player would not touch the case.
            scripted.script(member, 2, code);
        }
        Lib_DirectX::PbFVersionVEDeride = c.version;
        Lib_Public::PbBFermetureEnCours = c.closing;
        testsupport::LogCapture log;
        EXPECT_EQ(Lib_DirectX::DirectXOutStopSound(0, 2, c.fade), c.result);
        EXPECT_EQ(scripted.callTexts(), c.calls);
        QStringList texts;
        // Plus frames are dropped but dash frames are not. A stop or smoothing failure reported as
        // a plain entry would therefore leave extra lines and fail the comparison, so this also
        // checks that it is an incident.
        for (const QString& t : log.texts()) {
            if (t.startsWith(u"Err: "_s)) {
                texts << u"Err: "_s;
            } else if (!t.startsWith(u"+++"_s)) {
                texts << t;
            }
        }
        EXPECT_EQ(texts, c.texts);
        // Frame lines are included: each line of a report carries the columns of output 0 and
        // player 2, not just its text.
        for (const QString& line : log.lines()) {
            EXPECT_TRUE(line.startsWith(testsupport::logColumns(-1, 0, 2))) << line.toStdString();
        }
        Lib_Public::PbBFermetureEnCours = false;
    }
}

// The close returns false for each of these codes, whether or not it logs. -20 is silent, -1 is
// reported, and -1 is silent too while the program closes.
TEST_F(PlayersTest, CloseFailuresAndAClosedOutput) {
    struct Case {
        const char* name;
        int32_t code;
        bool closing;
        bool reported;
    };
    const Case cases[] = {
        {"-20 unreported", -20, false, false},
        {"-1 framed, not an incident", -1, false, true},
        {"-1 while closing", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioComponent scripted;
        scripted.script(u"CloseSound"_s, 0, c.code);
        Lib_Public::PbBFermetureEnCours = c.closing;
        common::logControls().ListeIncidents.Clear();
        testsupport::LogCapture log;
        EXPECT_FALSE(Lib_DirectX::DirectXOutCloseSound(0, 0));
        EXPECT_EQ(!log.texts().isEmpty(), c.reported);
        if (c.reported) {
            // The first line is a dash frame as long as the text under it, the form of a report
            // that is not an incident.
            EXPECT_EQ(log.texts()[0], QString(log.texts()[1].size(), u'-'));
        }
        EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());
        Lib_Public::PbBFermetureEnCours = false;
    }

    // With the output closed, each entry point must return before it reaches the component or the
    // log, even with a fade of 250 or a trigger range to remove.
    Lib_DirectX::PbTLecteurDirectX[0].Ouvert = false;
    FakeAudioComponent fake;
    testsupport::LogCapture log;
    EXPECT_FALSE(Lib_DirectX::DirectXOutPlaySound(0, 0));
    EXPECT_FALSE(Lib_DirectX::DirectXOutStopSound(0, 0, 250));
    EXPECT_FALSE(Lib_DirectX::DirectXOutCloseSound(0, 0));
    Lib_DirectX::DirectXPipeSetLevelOut(0);
    Lib_DirectX::TriggerRemove(0, 0, 0, 5, true, u"X"_s);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST_F(PlayersTest, PlayReportsAFailure) {
    FakeAudioComponent fake;
    // With nothing scripted the call succeeds. It comes before the log capture, so the count of
    // three lines below belongs to the failure alone.
    EXPECT_TRUE(Lib_DirectX::DirectXOutPlaySound(0, 3));
    // The same -20 that a close passes over in silence is reported by a play, so the exception
    // belongs to the close and not to the code.
    fake.script(u"PlaySound"_s, 3, -20);
    testsupport::LogCapture log;
    EXPECT_FALSE(Lib_DirectX::DirectXOutPlaySound(0, 3));
    EXPECT_EQ(fake.callTexts(), (QStringList{u"PlaySound(3)"_s, u"PlaySound(3)"_s}));
    ASSERT_EQ(log.texts().size(), 3);
    EXPECT_TRUE(log.texts()[1].endsWith(u" |PlaySound |Sub: Lib_DirectX:DirectXOutPlaySound"_s));
}

// A half goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. For channels
// 1 and 2 the mean is 1.5, which gives 2.
TEST_F(PlayersTest, TheLevelIsTheMeanRoundedHalfToEven) {
    FakeAudioComponent fake;
    const struct {
        float n1, n2;
        float level;
    } cases[] = {{2.5f, 2.5f, 2}, {3.5f, 3.5f, 4}, {-2.5f, -2.5f, -2}, {1, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n1);
        fake.calls.clear();
        Lib_Public::outputLevel(0) = {c.n1, c.n2};
        testsupport::LogCapture log;
        Lib_DirectX::DirectXPipeSetLevelOut(0);
        QStringList expected;
        // Output 0 has four players, and each gets the same rounded level.
        for (int p = 0; p < 4; ++p) {
            expected << u"StreamVolumeSet(%1,%2,1)"_s.arg(p).arg(c.level);
        }
        EXPECT_EQ(fake.callTexts(), expected);
        // One line for the whole output, with no player in its columns, although four calls were
        // made.
        EXPECT_EQ(log.lines(), QStringList{testsupport::logColumns(-1, 0, -1) +
                                           u"Analog  Level set to "_s + QString::number(c.level)});
    }
    // The level is global state, so it goes back to its default for the tests that follow.
    Lib_Public::outputLevel(0) = {};
}

TEST_F(PlayersTest, TheLastOutputHasThreePlayersAndAFailedPlayerIsSkipped) {
    FakeAudioComponent fake;
    // Opened by hand like output 0; the reset in the setup of the next test closes it again.
    Lib_DirectX::PbTLecteurDirectX[8].Ouvert = true;
    testsupport::LogCapture log;
    Lib_DirectX::DirectXPipeSetLevelOut(8);
    // The window holds one output, so each of the three players of output 8 meets the missing
    // element; its level (no table entry) is 0, not an error.
    EXPECT_EQ(log.texts().filter(u"Err:340 "_s).size(), 3);
    // The missing level entry must not show up as an index error of its own, which would mean that
    // the table was read past its end.
    EXPECT_TRUE(log.texts().filter(u"Err:9 "_s).isEmpty());
    fake.calls.clear();
    // Player 2 fails but player 3 still gets its level: four calls in all and a single incident.
    fake.script(u"StreamVolumeSet"_s, 2, -1);
    common::logControls().ListeIncidents.Clear();
    Lib_DirectX::DirectXPipeSetLevelOut(0);
    EXPECT_EQ(fake.callsOf(u"StreamVolumeSet"_s).size(), 4u);
    EXPECT_EQ(common::logControls().ListeIncidents.lines().size(), 1);
}

// Trigger numbers with a name give that name; others, such as 7 or -1, come back as digits so that
// a log line can still show them.
TEST_F(PlayersTest, TriggerNamesAndRemoval) {
    FakeAudioComponent fake;
    EXPECT_EQ(Lib_DirectX::LibTrigger(0), u"TRIGGER_POS_INTRO"_s);
    EXPECT_EQ(Lib_DirectX::LibTrigger(3), u"TRIGGER_FADE_OUT_AND_SART_NEXT"_s);
    EXPECT_EQ(Lib_DirectX::LibTrigger(6), u"TRIGGER_POS_BED"_s);
    EXPECT_EQ(Lib_DirectX::LibTrigger(7), u"7"_s);
    EXPECT_EQ(Lib_DirectX::LibTrigger(-1), u"-1"_s);

    // Nothing set: no call.
    Lib_DirectX::TriggerRemove(0, 1, 0, 5, true, u"Caller:Sub"_s);
    EXPECT_TRUE(fake.calls.empty());

    // Two triggers are set on player 1 with a gap between them, so the expected calls show that
    // unset ones are skipped and that the order is ascending.
    Lib_DirectX::setTriggerForTests(0, 1, 2, 1234);
    Lib_DirectX::setTriggerForTests(0, 1, 4, 99);
    // The codes are used up in call order: trigger 2 is removed and trigger 4 is refused.
    fake.scriptCalls(u"RemoveTrigger"_s, {0, -34});
    testsupport::LogCapture log;
    Lib_DirectX::TriggerRemove(0, 1, 0, 5, true, u"Caller:Sub"_s);
    EXPECT_EQ(fake.callTexts(), (QStringList{u"RemoveTrigger(1,2)"_s, u"RemoveTrigger(1,4)"_s}));
    // Starts at -1 so that the 0 read below must have been written by the call, even though it
    // returns false.
    int32_t value = -1;
    EXPECT_FALSE(Lib_DirectX::triggerSet(0, 1, 2, &value));
    EXPECT_EQ(value, 0);
    // A refused removal keeps the stored position 99, so the table still matches a trigger that
    // the component has not removed.
    EXPECT_TRUE(Lib_DirectX::triggerSet(0, 1, 4, &value));
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(log.logged(u"Remove TRIGGER_FADE_OUT |Sub: Caller:Sub"_s));
    // The report names the caller as part of the member text and then its own routine, hence two
    // Sub parts in a row. The lines are joined because the position of the report does not matter
    // here.
    EXPECT_TRUE(log.texts().join(u'\n').contains(u"|RemoveTrigger |Sub: Caller:Sub |Sub: "_s));
}
