// The report of a failed component call: a framed entry, an incident when asked.
#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "sound/lib_directx.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

// Codes of 0 or more log nothing, even when an incident is asked for. A negative code gives three
// lines, and the frame character shows whether it is an incident: plus signs if so, dashes if not.
TEST(AfficherErreurVEDeride, FramesNegativeCodesOnly) {
    struct Case {
        const char* name;
        int32_t code;
        bool incident;
        QString text; // empty: nothing logged
    };
    const Case cases[] = {
        {"invalid player, incident", -1, true,
         u"Err: The call was made to an invalid player (probably the InitSoundSystem method was "
         u"not called) |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"memory, not an incident", -2, false,
         u"Err: Not enough memory |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"a code without text", -95, false, u"Err: -95 |PlaySound |Sub: Frm_Main:Lecture"_s},
        {"success", 0, true, {}},
        {"positive", 5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestSite site;
        testsupport::LogCapture log;
        // The case is const, so the code goes through a variable that the call could change.
        int32_t code = c.code;
        Lib_DirectX::AfficherErreurVEDeride(code, 0, 2, u"PlaySound"_s, u"Frm_Main:Lecture"_s,
                                            c.incident);
        const QStringList incidents = common::logControls().ListeIncidents.lines();
        // Both places are checked, since the success and positive cases ask for an incident and
        // must still leave the incident list empty.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_TRUE(incidents.isEmpty());
            continue;
        }
        // The frame is as long as the text without its columns, so it changes with the wording of
        // each code.
        const QString frame(c.text.size(), c.incident ? u'+' : u'-');
        const QString columns = testsupport::logColumns(-1, 0, 2);
        EXPECT_EQ(log.lines(), (QStringList{columns + frame, columns + c.text, columns + frame}));
        // An incident is a single entry in its list, although the log holds three lines for it.
        EXPECT_EQ(incidents.size(), c.incident ? 1 : 0);
    }
}

// The 154 codes from -1 to -154 all have a text except the eight from -90 to -97, which leaves
// 146.
TEST(AfficherErreurVEDeride, KnowsTheComponentsCodesAsItWordsThem) {
    testsupport::TestSite site;
    testsupport::LogCapture log;
    int described = 0;
    for (int32_t code = -1; code >= -154; --code) {
        // A copy of the loop counter, so that the check after the call can tell whether the
        // argument was altered.
        int32_t c = code;
        Lib_DirectX::AfficherErreurVEDeride(c, 0, 0, u"M"_s, u"S"_s, false);
        EXPECT_EQ(c, code) << "left unchanged";
        // Index 1 is the text between the two frame lines; this holds because the log is emptied
        // at the end of each round.
        const QString entry = log.texts()[1];
        const bool gap = code <= -90 && code >= -97;
        // A code without a text is shown as its number, so any other entry counts as described.
        if (entry != u"Err: "_s + QString::number(code) + u" |M |Sub: S"_s) {
            ++described;
            EXPECT_FALSE(gap) << code;
        } else {
            EXPECT_TRUE(gap) << code;
        }
        // Without this, index 1 would go on giving the report of code -1.
        common::logControls().ListeLogTemp.clear();
        common::logControls().ListeLog.clear();
    }
    EXPECT_EQ(described, 146);

    // The texts are expected letter for letter, with their own grammar and capitals, so correcting
    // the English in the table would fail here. -98 is the first code after the gap and -154 the
    // last one described.
    const struct {
        int32_t code;
        QString text;
    } worded[] = {
        {-30, u"You are trying to use a visual feedback that still doesn't exists"_s},
        {-73, u"The recorder didn't performed any previous recording session in memory"_s},
        {-127, u"connection failed"_s},
        {-147, u"Noise profile Is MISSING"_s},
        {-98, u"The current product edition doesn't support this feature: check the Introduction "
              u"section for a comparison chart of the features available inside each product "
              u"edition"_s},
        {-154, u"Playlist is not set to work in automation mode"_s},
    };
    for (const auto& w : worded) {
        int32_t c = w.code;
        Lib_DirectX::AfficherErreurVEDeride(c, 0, 0, u"M"_s, u"S"_s, false);
        // Reports pile up in this loop, so each text is searched for in the log instead of being
        // read by index.
        EXPECT_TRUE(log.logged(u"Err: "_s + w.text + u" |M |Sub: S"_s)) << w.code;
    }
}

// The start passes no player, so all three lines carry output 0 and -1. With the incident argument
// false, the frame is made of dashes and the incident list stays empty.
TEST(AfficherErreurVEDeride, AStartWithoutDriverIsNoIncident) {
    testsupport::TestSite site;
    testsupport::LogCapture log;
    int32_t code = -22;
    Lib_DirectX::AfficherErreurVEDeride(code, 0, -1, u"InitDJSystem"_s,
                                        u"Lib_DirectX:InitDirectXOut"_s, false);
    const QString text = u"Err: The sound card chosen as the output device doesn't have a valid "
                         u"driver |InitDJSystem |Sub: Lib_DirectX:InitDirectXOut"_s;
    const QString frame(text.size(), u'-');
    const QString columns = testsupport::logColumns(-1, 0, -1);
    EXPECT_EQ(log.lines(), (QStringList{columns + frame, columns + text, columns + frame}));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());
}

TEST(LibDirectXState, StartsWithEveryOutputClosedAndNoVersion) {
    // Each field gets a value other than its default, so that the checks below cannot pass unless
    // the reset really wrote to it.
    Lib_DirectX::PbTLecteurDirectX[0] = {.Ouvert = true, .NbPeripheriques = 2, .Peripherique = 1};
    // Sets an entry far into the table, so a reset that cleared just the first ones would be
    // noticed.
    Lib_DirectX::PbBPeripheriqueIndisponible[31] = true;
    Lib_DirectX::PbFVersionVEDeride = 7.0f;
    Lib_DirectX::resetAudioState();
    for (const Lib_DirectX::DirectXOutput& l : Lib_DirectX::PbTLecteurDirectX) {
        EXPECT_FALSE(l.Ouvert);
        EXPECT_EQ(l.NbPeripheriques, 0);
        EXPECT_EQ(l.Peripherique, 0);
    }
    for (bool unavailable : Lib_DirectX::PbBPeripheriqueIndisponible) {
        EXPECT_FALSE(unavailable);
    }
    // The version must go back to 0 as well, the same value that a start reads when there is no
    // control file.
    EXPECT_EQ(Lib_DirectX::PbFVersionVEDeride, 0.0f);
}
